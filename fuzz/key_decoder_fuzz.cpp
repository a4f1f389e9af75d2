// Fuzzing the terminal's key decoder with raw bytes: escape sequences whole,
// cut short and nested, UTF-8 and plain bytes. Byte 0 says after every how
// many bytes the Esc delay runs out (0: only at the end). Checks what must
// hold for any input; a broken rule aborts.
#include <cstdio>
#include <cstdlib>
#include "platform/host/terminal/key_decoder.h"

namespace {

[[noreturn]] void Broken(const char* rule)
{
    std::fprintf(stderr, "key decoder fuzz: broken rule: %s\n", rule);
    std::abort();
}

void CheckKeys(const std::vector<KeyAction>& keys)
{
    for (const KeyAction& key : keys) {
        if (key.Kind == KeyKind::Bios && key.BiosKey == 0)
            Broken("no key is the empty word of Ctrl-Break");
        if (key.Kind != KeyKind::Bios && key.Kind != KeyKind::Break)
            Broken("the decoder gives keys and Ctrl-Break only");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    size_t stride = data[0];
    KeyDecoder decoder;
    std::vector<KeyAction> keys;
    size_t escBytes = 0, escKeys = 0;
    bool onlyPlain = true;  // no Esc and no byte above 7Fh
    size_t plainKeys = 0;
    for (size_t i = 1; i < size; ++i) {
        uint8_t b = data[i];
        escBytes += b == 0x1B;
        onlyPlain = onlyPlain && b != 0x1B && b < 0x80;
        if (b != 0x1B && b < 0x80 && KeyActionOf(b).Kind != KeyKind::None)
            ++plainKeys;
        decoder.Feed(b, keys);
        if (stride != 0 && i % stride == 0)
            decoder.Expire(keys);
    }
    decoder.Expire(keys);
    if (decoder.Waiting())
        Broken("nothing is awaited once the Esc delay is over");
    CheckKeys(keys);
    for (const KeyAction& key : keys)
        escKeys += key.Kind == KeyKind::Bios && key.BiosKey == 0x011B;
    if (escKeys > escBytes)
        Broken("every Esc key comes from an Esc byte");
    if (onlyPlain && keys.size() != plainKeys)
        Broken("plain bytes are one key each");
    // Whatever came before, the next plain byte is itself again.
    keys.clear();
    decoder.Feed('a', keys);
    if (keys.size() != 1 || keys[0].BiosKey != 0x1E61 || decoder.Waiting())
        Broken("the decoder starts afresh after the Esc delay");
    return 0;
}
