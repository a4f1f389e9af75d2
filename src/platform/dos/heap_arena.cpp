// The DOS program's heap arena: in the uninitialised data, so it costs no
// bytes of the image, sized to the launcher's measured use with room to spare
// (the smallest arena the launcher is built for).
#include "system/heap.h"

alignas(8) uint8_t HeapArena[12816];
extern const uint16_t HeapSize = sizeof HeapArena;
