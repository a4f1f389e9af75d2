#include "pc_test.h"
#include "screen/font.h"
#include <cstdio>
#include "keyboard/keyboard.h"
#include "launcher/launcher.h"
#include "platform/host/terminal/cell_look.h"
#include "screen/console.h"
#include "screen/video.h"
#include "system/dos_services.h"
#include "system/runtime.h"
#include "winstack/winstack.h"

void PcTest::ScriptKeys(std::vector<uint16_t> keys)
{
    // The queue is shared because std::function copies its callable: each copy of the handler then
    // takes keys from the same script, which outlives this call.
    auto script = std::make_shared<std::deque<uint16_t>>(keys.begin(), keys.end());
    pc.WaitForInput = [this, script] {
        if (script->empty())
            throw OutOfKeys{};
        pc.TypeKey(script->front());
        script->pop_front();
        return true;
    };
}

std::string Utf8Of(uint16_t cp)
{
    std::string out;
    AppendUtf8(out, cp);
    return out;
}

TextRef RefOf(const std::string& bytes)
{
    // The string must be at most 255 bytes, because its size is cast to one byte.
    return TextRef{reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint8_t>(bytes.size())};
}

std::string MikToUtf8(TextRef text)
{
    std::string out;
    for (int i = 0; i < text.Len; ++i)
        out += Utf8Of(MikCodePoints[text.Chars[i]]);
    return out;
}

std::string ToUtf8(const std::string& mikBytes)
{
    std::string out;
    for (unsigned char b : mikBytes)
        out += Utf8Of(MikCodePoints[b]);
    return out;
}

std::string CharGrid(const EmulatedPc& pc, int left, int top, int right, int bottom)
{
    std::string out;
    for (int row = top; row <= bottom; ++row)
        out += RowText(pc, row, left, right) + "\n";
    return out;
}

std::string AttrGrid(const EmulatedPc& pc, int left, int top, int right, int bottom)
{
    std::string out;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", pc.AttrAt(column, row));
            out += hex;
            out += column < right ? " " : "\n";
        }
    }
    return out;
}

std::string RowText(const EmulatedPc& pc, int row, int left, int right)
{
    std::string out;
    for (int column = left; column <= right; ++column)
        out += Utf8Of(MikCodePoints[pc.CharAt(column, row)]);
    return out;
}

int ExitCodeOf(const std::function<void()>& code)
{
    try {
        code();
    } catch (const ProgramExit& exit) {
        return exit.Code;
    }
    return -1;
}

const std::vector<uint8_t>& ScreenFontLines()
{
    static const std::vector<uint8_t> lines = [] {
        std::vector<uint8_t> table(4096);
        UnpackFont(ScreenFont, table.data(), 0, 16);
        return table;
    }();
    return lines;
}
