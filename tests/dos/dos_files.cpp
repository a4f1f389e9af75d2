/*
 * Wraps DOS interrupt 21h for small files and collects a text report in memory. The file functions
 * open or create, transfer in a single call and close, taking the carry flag as failure. The
 * report functions append through Put to one static buffer, so ResultStart begins a report and
 * ResultWrite saves what has gathered, leaving the buffer as it was.
 */
#include "dos_files.h"
#include "system/pc.h"

uint16_t OwnSegment()
{
    static uint8_t anchor;
    return FarPointerOf(anchor).Seg;
}

static uint16_t Length(const char* text)
{
    uint16_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

int ReadSmallFile(const char* name, uint8_t* buffer, uint16_t capacity)
{
    Registers r{};
    r.AX = 0x3D00;  // open for reading
    r.DS = OwnSegment();
    // The extra byte takes in the terminating zero, which DOS needs to find the end of the name.
    r.DX = FarPointerOfBytes(name, Length(name) + 1).Ofs;
    Intr(0x21, r);
    if (r.Flags & CarryFlag)
        return -1;
    uint16_t handle = r.AX;
    FarPtr to = FarPointerOfBytes(buffer, capacity);
    r = Registers{};
    r.AH = 0x3F;
    r.BX = handle;
    r.CX = capacity;
    r.DS = to.Seg;
    r.DX = to.Ofs;
    Intr(0x21, r);
    // A failed read counts as 0 bytes, like an empty file, and still goes on to close the handle.
    int count = (r.Flags & CarryFlag) ? 0 : r.AX;
    r = Registers{};
    r.AH = 0x3E;
    r.BX = handle;
    Intr(0x21, r);
    return count;
}

bool WriteFarFile(const char* name, uint16_t seg, uint16_t ofs, uint16_t bytes)
{
    Registers r{};
    r.AH = 0x3C;  // create with normal attributes
    r.DS = OwnSegment();
    r.DX = FarPointerOfBytes(name, Length(name) + 1).Ofs;
    Intr(0x21, r);
    if (r.Flags & CarryFlag)
        return false;
    uint16_t handle = r.AX;
    r = Registers{};
    r.AH = 0x40;
    r.BX = handle;
    r.CX = bytes;
    r.DS = seg;
    r.DX = ofs;
    Intr(0x21, r);
    // On a full disk DOS can leave carry clear and return a smaller count, so both are checked.
    bool written = !(r.Flags & CarryFlag) && r.AX == bytes;
    r = Registers{};
    r.AH = 0x3E;
    r.BX = handle;
    Intr(0x21, r);
    return written;
}

// Room for the longest result: a few dozen lines, the longest some 80 bytes of hex.
static char Result[2048];
static uint16_t ResultLen;

static void Put(char ch)
{
    // Once the buffer is full, further characters are dropped.
    if (ResultLen < sizeof Result)
        Result[ResultLen++] = ch;
}

static void PutText(const char* text)
{
    while (*text != 0)
        Put(*text++);
}

static void PutHex(uint32_t value, uint8_t digits)
{
    // Highest digit first: 0x1A3 with 2 digits shifts by 4, then 0, and gives "A3".
    while (digits-- > 0)
        Put("0123456789ABCDEF"[(value >> (digits * 4)) & 15]);
}

static void PutName(const char* name)
{
    PutText(name);
    Put('=');
}

static void EndLine()
{
    Put('\r');
    Put('\n');
}

void ResultStart()
{
    ResultLen = 0;
}

void ResultText(const char* name, const char* value)
{
    PutName(name);
    PutText(value);
    EndLine();
}

void ResultHex(const char* name, uint32_t value, uint8_t digits)
{
    PutName(name);
    PutHex(value, digits);
    EndLine();
}

void ResultBytes(const char* name, const uint8_t* bytes, uint16_t count)
{
    PutName(name);
    for (uint16_t i = 0; i < count; ++i)
        PutHex(bytes[i], 2);
    EndLine();
}

void ResultFarBytes(const char* name, uint16_t seg, uint16_t ofs, uint16_t count)
{
    PutName(name);
    // The cast wraps the offset within the segment: after FFFFh comes 0000h.
    for (uint16_t i = 0; i < count; ++i)
        PutHex(PeekByte(seg, static_cast<uint16_t>(ofs + i)), 2);
    EndLine();
}

bool ResultWrite(const char* fileName)
{
    return WriteFarFile(fileName, OwnSegment(), FarPointerOfBytes(Result, ResultLen).Ofs, ResultLen);
}
