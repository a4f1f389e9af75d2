// The part of DOS the system calls, inside the emulated PC: standard output,
// interrupt vectors, opening and closing files of the current directory (a host
// folder), parsing file names into FCBs, load-and-execute, and terminate.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include "platform/host/emulated/dos_errors.h"
#include "platform/host/emulated/dos_names.h"
#include "platform/host/emulated/emulated_pc.h"


static void Fail(Registers& r, uint16_t code)
{
    r.AX = code;
    r.Flags |= CarryFlag;
}

static void Succeed(Registers& r)
{
    r.Flags &= ~CarryFlag;
}

std::string EmulatedPc::AsciizAt(uint16_t seg, uint16_t ofs)
{
    std::string s;
    for (;;) {
        uint8_t ch = *Address(seg, static_cast<uint16_t>(ofs + s.size()), 1, false);
        if (ch == 0)
            return s;
        s.push_back(static_cast<char>(ch));
    }
}

// The exact name first, else the one entry of the folder that is the name to
// DOS; empty when there is none, or more than one.
static DosNameLookup LookUpInFolder(const std::string& folder, const std::string& name)
{
    auto exists = [&](const std::string& n) {
        struct stat st;
        return stat((folder + "/" + n).c_str(), &st) == 0;
    };
    return LookUpDosName(name, exists, [&] { return FolderEntries(folder); });
}

static std::string FindInFolder(const std::string& folder, const std::string& name)
{
    return LookUpInFolder(folder, name).Name;
}

void EmulatedPc::OpenFile(Registers& r)
{
    std::string name = AsciizAt(r.DS, r.DX);
    uint8_t access = r.AL & 0x07;
    if (Recording)
        FilesOpened.emplace_back(name, r.AL);
    if (access > 2)
        return Fail(r, DosInvalidAccessCode);
    bool menuFile = name == MenuFile && name.find('/') != std::string::npos;
    if (!menuFile && (name.empty() || name.find('/') != std::string::npos))
        return Fail(r, DosPathNotFound);
    DosNameLookup lookup = menuFile ? DosNameLookup{NameFound::Exactly, name} : LookUpInFolder(DosFolder, name);
    if (lookup.How == NameFound::Several && OnSeveralNamed)
        OnSeveralNamed(name);
    std::string found = lookup.Name;
    if (found.empty())
        return Fail(r, DosFileNotFound);
    std::string path = menuFile ? name : DosFolder + "/" + found;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return Fail(r, DosFileNotFound);
    // A directory cannot be opened as a file. A FIFO, device or socket is no
    // file of the folder to DOS: it counts as missing. A file without write
    // permission is read-only, as with DOS's read-only attribute (root could
    // write anyway).
    if (S_ISDIR(st.st_mode))
        return Fail(r, DosAccessDenied);
    if (!S_ISREG(st.st_mode))
        return Fail(r, DosFileNotFound);
    if (access != 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return Fail(r, DosAccessDenied);
    // Non-blocking, and checked again once open: the name may have become a
    // FIFO since the stat, and opening a FIFO waits for its other end.
    int mode = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    int fd = open(path.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Fail(r, errno == EACCES || errno == EPERM ? DosAccessDenied : DosFileNotFound);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Fail(r, DosFileNotFound);
    }
    uint16_t handle = 5;
    while (OpenFiles.count(handle))
        ++handle;
    if (handle >= 20) {
        close(fd);
        return Fail(r, DosTooManyOpenFiles);
    }
    OpenFiles[handle] = fd;
    r.AX = handle;
    Succeed(r);
}

static bool IsSeparator(uint8_t ch)
{
    return std::strchr(":;.,=+ \t", ch) != nullptr && ch != 0;
}

static bool EndsName(uint8_t ch)
{
    return ch <= ' ' || std::strchr(".\"/\\[]:|<>+=;,", ch) != nullptr;
}

// INT 21h AX=29xxh: parses a file name at DS:SI into the FCB at ES:DI. With
// AL bit 0, leading separators are skipped; the other bits are taken as 0, so
// drive, name and extension are always set.
void EmulatedPc::ParseFileName(Registers& r)
{
    bool skipSeparators = r.AL & 0x01;
    uint16_t si = r.SI;
    auto at = [&](uint16_t ofs) { return *Address(r.DS, ofs, 1, false); };
    uint8_t* fcb = Address(r.ES, r.DI, 12, true);
    if (skipSeparators)
        while (IsSeparator(at(si)))
            ++si;
    while (at(si) == ' ' || at(si) == '\t')
        ++si;
    fcb[0] = 0;
    uint8_t result = 0;
    if (std::isalpha(at(si)) && at(static_cast<uint16_t>(si + 1)) == ':') {
        fcb[0] = static_cast<uint8_t>(std::toupper(at(si)) - 'A' + 1);
        si = static_cast<uint16_t>(si + 2);
    }
    auto field = [&](int start, int length) {
        int n = 0;
        while (!EndsName(at(si))) {
            uint8_t ch = at(si);
            if (n < length) {
                if (ch == '*') {
                    while (n < length)
                        fcb[start + n++] = '?';
                } else {
                    fcb[start + n++] = static_cast<uint8_t>(std::toupper(ch));
                }
            }
            if (ch == '*' || ch == '?')
                result = 1;
            ++si;
        }
        while (n < length)
            fcb[start + n++] = ' ';
    };
    field(1, 8);
    if (at(si) == '.') {
        ++si;
        field(9, 3);
    } else {
        std::memset(fcb + 9, ' ', 3);
    }
    r.AL = result;
    r.SI = si;
}

// INT 21h AH=3Fh: reads up to CX bytes from a handle to DS:DX; AX the bytes read.
void EmulatedPc::ReadFile(Registers& r)
{
    auto file = OpenFiles.find(r.BX);
    if (file == OpenFiles.end())
        return Fail(r, DosInvalidHandle);
    uint8_t* into = Address(r.DS, r.DX, r.CX, true);
    ssize_t got;
    do
        got = read(file->second, into, r.CX);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return Fail(r, DosAccessDenied);
    r.AX = static_cast<uint16_t>(got);
    Succeed(r);
}

void EmulatedPc::Execute(Registers& r)
{
    ExecRequest request;
    request.Native = NativeNext;
    NativeNext = false;
    request.Program = AsciizAt(r.DS, r.DX);
    const uint8_t* block = Address(r.ES, r.BX, 14, false);
    auto word = [&](int at) { return static_cast<uint16_t>(block[at] | (block[at + 1] << 8)); };
    request.EnvironmentSeg = word(0);
    const uint8_t* tail = Address(word(4), word(2), 1, false);
    uint8_t length = tail[0];
    tail = Address(word(4), word(2), static_cast<uint16_t>(length + 2), false);
    request.Tail.assign(tail, tail + length + 2);
    request.TailText.assign(reinterpret_cast<const char*>(tail + 1), length);
    const uint8_t* fcb1 = Address(word(8), word(6), 16, false);
    const uint8_t* fcb2 = Address(word(12), word(10), 16, false);
    request.Fcb1.assign(fcb1, fcb1 + 16);
    request.Fcb2.assign(fcb2, fcb2 + 16);
    request.Screen = ScreenCells();
    request.RomFont = RomFontActive();
    request.CharHeight = CharHeight;
    request.Rows = Rows();
    request.CursorStart = CursorStart();
    request.CursorEnd = CursorEnd();
    request.Blinking = Blinking;
    for (int v = 0; v < 256; ++v)
        request.Vectors.push_back(Vector(static_cast<uint8_t>(v)));
    Executions.push_back(request);
    uint16_t error = DosFileNotFound;
    if (request.Native || !FindInFolder(DosFolder, request.Program).empty())
        error = OnExecute ? OnExecute(Executions.back()) : 0;
    else if (OnNotFound)
        OnNotFound(Executions.back());
    if (error != 0)
        return Fail(r, error);
    Succeed(r);
}

void EmulatedPc::Dos(Registers& r)
{
    switch (r.AH) {
    case 0x02:  // write a character to standard output
        Stdout.push_back(static_cast<char>(r.DL));
        break;
    case 0x25:  // set an interrupt vector
        WriteWord(r.AL * 4, r.DX);
        WriteWord(r.AL * 4 + 2, r.DS);
        break;
    case 0x29:
        ParseFileName(r);
        break;
    case 0x35:  // get an interrupt vector
        r.BX = ReadWord(r.AL * 4);
        r.ES = ReadWord(r.AL * 4 + 2);
        break;
    case 0x3D:
        OpenFile(r);
        break;
    case 0x3E: {  // close a file handle
        auto file = OpenFiles.find(r.BX);
        if (file == OpenFiles.end())
            return Fail(r, DosInvalidHandle);
        close(file->second);
        OpenFiles.erase(file);
        Succeed(r);
        break;
    }
    case 0x3F:
        ReadFile(r);
        break;
    case 0x40:  // write to a file handle
        if (r.BX == 1 || r.BX == 2) {
            const uint8_t* bytes = Address(r.DS, r.DX, r.CX, false);
            Stdout.append(reinterpret_cast<const char*>(bytes), r.CX);
            r.AX = r.CX;
            Succeed(r);
        } else {
            Fail(r, DosInvalidHandle);
        }
        break;
    case 0x4B:
        if (r.AL != 0x00)
            return Fail(r, DosInvalidFunction);
        Execute(r);
        break;
    case 0x4C:  // terminate with a return code
        ExitCode = r.AL;
        for (auto& file : OpenFiles)
            close(file.second);
        OpenFiles.clear();
        throw ProgramExit{r.AL};
    default:
        Fail(r, DosInvalidFunction);
        break;
    }
}
