// The emulated keyboard: keys typed into the BIOS type-ahead buffer by the
// keyboard interrupt, the keyboard BIOS services, and the keyboard controller's
// status port.
#include "platform/host/emulated/bios_data.h"
#include "platform/host/emulated/emulated_pc.h"

// A polling loop that finds no key this often in a row with nothing to wait
// for would spin forever: the test has run out of keys.
static const int RunawayPolls = 1000000;

void EmulatedPc::TypeKey(uint16_t biosKey)
{
    Typed.push_back(biosKey);
}

// Ctrl-Break travels through Typed as the empty key 0000h.
void EmulatedPc::PressCtrlBreak()
{
    TypeKey(0x0000);
}

int EmulatedPc::BufferedKeys() const
{
    int head = ReadWord(KbdHead), tail = ReadWord(KbdTail);
    int span = KbdBufferEnd - KbdBufferStart;
    return ((tail - head + span) % span) / 2;
}

bool EmulatedPc::StoreInBuffer(uint16_t key)
{
    uint16_t tail = ReadWord(KbdTail);
    uint16_t next = static_cast<uint16_t>(tail + 2 == KbdBufferEnd ? KbdBufferStart : tail + 2);
    if (next == ReadWord(KbdHead))
        return false;  // full: the BIOS beeps and drops the key
    WriteWord(BiosDataArea + tail, key);
    WriteWord(KbdTail, next);
    return true;
}

uint16_t EmulatedPc::TakeFromBuffer()
{
    uint16_t head = ReadWord(KbdHead);
    uint16_t key = ReadWord(BiosDataArea + head);
    WriteWord(KbdHead, static_cast<uint16_t>(head + 2 == KbdBufferEnd ? KbdBufferStart : head + 2));
    return key;
}

// The keyboard interrupt: runs only while interrupts are enabled.
void EmulatedPc::DeliverKeys()
{
    if (!InterruptsEnabled)
        return;
    KbdAnswerReady = false;  // the BIOS handler takes the keyboard's answers
    while (!Typed.empty()) {
        uint16_t key = Typed.front();
        Typed.pop_front();
        if (key == 0x0000) {
            // Ctrl-Break: the BIOS empties the buffer, stores the empty key,
            // sets its break bit and calls INT 1Bh, whose handler sets the flag.
            WriteWord(KbdHead, KbdBufferStart);
            WriteWord(KbdTail, KbdBufferStart);
            StoreInBuffer(0x0000);
            Memory[BreakByte] |= 0x80;
            BreakFlag = true;
        } else {
            StoreInBuffer(key);
        }
    }
}

bool EmulatedPc::TakeBreakFlag()
{
    DeliverKeys();
    bool hit = BreakFlag;
    BreakFlag = false;
    return hit;
}

bool EmulatedPc::WaitForKey()
{
    // The poll's own interrupt call is the one operation since the last
    // empty poll when the system does nothing else; a wait-for-key call that
    // waits again makes none.
    OnlyPollingNow = Activity - ActivityAtEmptyPoll <= 1;
    bool typed = WaitForInput && WaitForInput();
    OnlyPollingNow = false;
    ActivityAtEmptyPoll = Activity;
    if (!typed)
        return false;
    DeliverKeys();
    return BufferedKeys() > 0;
}

void EmulatedPc::KeyboardBios(Registers& r)
{
    DeliverKeys();
    switch (r.AH) {
    case 0x00:
    case 0x10:
        while (BufferedKeys() == 0)
            if (!WaitForKey() && !WaitForInput)
                throw OutOfKeys{};
        r.AX = TakeFromBuffer();
        break;
    case 0x01:
    case 0x11:
        if (BufferedKeys() == 0)
            WaitForKey();
        if (BufferedKeys() == 0) {
            r.Flags |= ZeroFlag;
            if (!WaitForInput && ++EmptyPolls > RunawayPolls)
                throw OutOfKeys{};
        } else {
            EmptyPolls = 0;
            r.Flags &= ~ZeroFlag;
            r.AX = ReadWord(BiosDataArea + ReadWord(KbdHead));
        }
        break;
    case 0x02:
        r.AL = Memory[ShiftFlags];
        break;
    case 0x05:
        r.AL = StoreInBuffer(r.CX) ? 0 : 1;
        break;
    }
}

uint8_t EmulatedPc::KbdStatus()
{
    if (KbdSilent)
        return 0x02;  // input buffer full for ever, nothing to read
    uint8_t status = 0;
    if (KbdBusy > 0) {
        --KbdBusy;
        status |= 0x02;
    } else if (KbdAnswerReady) {
        status |= 0x01;
    }
    return status;
}
