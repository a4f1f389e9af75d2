#include "keyboard/keyboard.h"
#include "screen/console.h"
#include "system/pc.h"
#include "system/type_ahead.h"

IdleProc IdleHook;
KeyFilterProc KeyFilter;
bool ClickEnabled;

static const uint16_t KbdData = 0x60;
static const uint16_t KbdStatus = 0x64;
static const uint8_t OutputFull = 0x01;  // bit 0 of 64h: the keyboard's answer waits at 60h
static const uint8_t InputFull = 0x02;   // bit 1 of 64h: the controller has not taken the last byte
static const uint8_t KbdAcknowledge = 0xFA;
static const uint8_t SetTypematicCommand = 0xF3;
static const uint8_t SendAttempts = 3;

void KeyboardReset()
{
    IdleHook = nullptr;
    KeyFilter = nullptr;
    ClickEnabled = false;
}

KeyCode ReadKeyCode()
{
    // Polled rather than a BIOS wait-for-key call, so the idle hook keeps
    // running; it runs once even when a key is waiting already.
    do {
        if (IdleHook != nullptr)
            IdleHook();
    } while (!KeyWaiting());
    uint8_t ch = GetKeyChar();
    KeyClick();
    KeyCode code = ch;
    if (ch == 0)
        code = static_cast<KeyCode>(256 + GetKeyChar());
    if (KeyFilter != nullptr) {
        KeyCode copy = code;
        KeyFilter(copy);
    }
    return code;
}

void KeyClick()
{
    if (!ClickEnabled)
        return;
    // The 1000 Hz tone is replaced at once: what is heard is 50 Hz for 5 ms.
    SpeakerOn(1000);
    SpeakerOn(50);
    WaitMs(5);
    SpeakerOff();
}

void FlushKeyboard()
{
    EmptyTypeAhead();
}

void WaitAnyKey()
{
    FlushKeyboard();
    ReadKeyCode();
    FlushKeyboard();
}

bool SetTypematic(uint8_t param)
{
    // Interrupts stay off until the last answer is read: otherwise the BIOS
    // keyboard interrupt handler would take the keyboard's answers from 60h.
    bool result = false;
    DisableInterrupts();
    if (SendKbdCommand(SetTypematicCommand) && SendKbdCommand(param))
        result = true;
    EnableInterrupts();
    return result;
}

// Reads the status port until (status & mask) == until or the poll counter
// runs out. Every read counts the counter down; counting down from 0 wraps,
// so a wait that starts at 0 has a fresh 65,536 reads.
static void WaitForStatus(uint16_t& polls, uint8_t mask, uint8_t until)
{
    uint8_t status;
    do {
        status = PortIn(KbdStatus);
        --polls;
    } while ((status & mask) != until && polls != 0);
}

bool SendKbdCommand(uint8_t value)
{
    // One counter for both waits of every attempt: a slow controller eats
    // into the count of the waits after it.
    uint16_t polls = 0;
    for (uint8_t attempt = 0; attempt < SendAttempts; ++attempt) {
        WaitForStatus(polls, InputFull, 0);
        PortOut(KbdData, value);
        WaitForStatus(polls, OutputFull, OutputFull);
        // Read even after a wait that ran out; FEh asks for the byte again.
        if (PortIn(KbdData) == KbdAcknowledge)
            return true;
    }
    return false;
}
