// Addresses in the BIOS data area (segment 40h) that the emulated BIOS keeps
// its state at, as linear addresses, as a real BIOS does.
#pragma once
#include <cstdint>

inline constexpr uint32_t BiosDataArea = 0x400;  // where offsets in segment 40h start
inline constexpr uint32_t BiosDataEnd = 0x500;
inline constexpr uint32_t ShiftFlags = 0x417;     // the keyboard's shift and lock states
inline constexpr uint32_t KbdHead = 0x41A;
inline constexpr uint32_t KbdTail = 0x41C;
inline constexpr uint16_t KbdBufferStart = 0x1E;  // offsets in segment 40h
inline constexpr uint16_t KbdBufferEnd = 0x3E;
inline constexpr uint32_t VideoModeByte = 0x449;
inline constexpr uint32_t ColumnsWord = 0x44A;    // text columns of the mode
inline constexpr uint32_t CursorPos = 0x450;      // page 0: column, then row
inline constexpr uint32_t CursorShape = 0x460;    // end line, then start line
inline constexpr uint32_t ActivePage = 0x462;
inline constexpr uint32_t ModeControl = 0x465;    // bit 5: blinking
inline constexpr uint32_t RowsByte = 0x484;       // EGA/VGA: text rows shown, less one
inline constexpr uint32_t CharHeightWord = 0x485; // EGA/VGA: scan lines of a character
inline constexpr uint32_t BreakByte = 0x471;      // bit 7: Ctrl-Break was pressed
inline constexpr uint32_t KbdBufferStartWord = 0x480;  // the buffer's offsets in segment 40h
inline constexpr uint32_t KbdBufferEndWord = 0x482;
