// Test support: a fixture that puts a fresh emulated PC behind the seam, and
// golden-screen helpers that show cells as two grids, characters (through the
// MIK code page, so Cyrillic reads as Cyrillic) and attributes (hex).
#pragma once
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "bios_keys.h"
#include "platform/host/emulated/emulated_pc.h"
#include "system/heap.h"
#include "system/text.h"
#include "system_state.h"


class PcTest : public ::testing::Test {
protected:
    EmulatedPc pc{Adapter::Vga};

    void SetUp() override
    {
        CurrentPc = &pc;
        ResetSystemState();
    }
    void TearDown() override { CurrentPc = nullptr; }

    // Starts over with another adapter (and its start-up mode).
    void UseAdapter(Adapter adapter) { pc = EmulatedPc(adapter); }

    // Keys are handed out one at a time, each only when the system waits for
    // one; running out while the system still waits fails the test.
    void ScriptKeys(std::vector<uint16_t> keys);
};

// The launcher's font unpacked, 16 scan lines a glyph: 4,096 bytes.
const std::vector<uint8_t>& ScreenFontLines();

// A view of test bytes as a text; the string must outlive it.
TextRef RefOf(const std::string& bytes);

std::string Utf8Of(uint16_t codePoint);
std::string MikToUtf8(TextRef text);
std::string ToUtf8(const std::string& mikBytes);

// Rows top..bottom of columns left..right, one line each, '\n' after each.
std::string CharGrid(const EmulatedPc& pc, int left, int top, int right, int bottom);
// The same cells' attributes as two hex digits each, separated by spaces.
std::string AttrGrid(const EmulatedPc& pc, int left, int top, int right, int bottom);
// The characters of one row's columns as UTF-8.
std::string RowText(const EmulatedPc& pc, int row, int left = 1, int right = 80);

// Runs code that should end the program; returns its exit code, or -1 when
// the code returned instead.
int ExitCodeOf(const std::function<void()>& code);
