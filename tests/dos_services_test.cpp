// The run-time's DOS services: start-up and the vectors it takes over,
// swapping them, load-and-execute, and opening and closing files.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include "games_table.h"
#include "pc_test.h"
#include "system/dos_services.h"

class DosTest : public PcTest {
protected:
    void SetUp() override
    {
        PcTest::SetUp();
        char pattern[] = "/tmp/kaldro-dos-XXXXXX";
        pc.DosFolder = mkdtemp(pattern);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(pc.DosFolder);
        PcTest::TearDown();
    }
    uint32_t Far(FarPtr p) { return (uint32_t{p.Seg} << 16) | p.Ofs; }
};

TEST_F(DosTest, StartUpTakesOverFourVectorsAndSwappingGivesBackAll)
{
    std::vector<uint32_t> before;
    for (int v = 0; v < 256; ++v)
        before.push_back(pc.Vector(static_cast<uint8_t>(v)));
    RuntimeInit();
    for (uint8_t v : {0x00, 0x1B, 0x23, 0x24})
        EXPECT_EQ(pc.Vector(v), Far(RuntimeHandler(v))) << int(v);
    EXPECT_EQ(pc.Vector(0x21), before[0x21]);
    SwapVectors();
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(pc.Vector(static_cast<uint8_t>(v)), before[v]) << v;
    // A game that changed a saved vector does not leave it behind.
    Registers r{};
    r.AX = 0x2575;
    r.DS = 0x1234;
    r.DX = 0x5678;
    Intr(0x21, r);
    SwapVectors();
    EXPECT_EQ(pc.Vector(0x1B), Far(RuntimeHandler(0x1B)));
    EXPECT_EQ(pc.Vector(0x75), before[0x75]);
}

TEST_F(DosTest, ARunTimeErrorGivesBackTheVectors)
{
    std::vector<uint32_t> before;
    for (int v = 0; v < 256; ++v)
        before.push_back(pc.Vector(static_cast<uint8_t>(v)));
    RuntimeInit();
    EXPECT_EQ(ExitCodeOf([] { HeapAlloc(HeapSize); HeapAlloc(8); }), 203);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(pc.Vector(static_cast<uint8_t>(v)), before[v]) << v;
}

TEST_F(DosTest, ExecCutsTheNameAndTheTailToWhatDosTakes)
{
    Text name{}, tail{};
    AppendChar(name, 'A');
    AppendChar(tail, ' ');
    for (int i = 0; i < 120; ++i) {
        AppendChar(name, 'N');
        AppendChar(tail, 'x');
        AppendChar(tail, 'y');
    }
    pc.OnExecute = [](const ExecRequest&) -> uint16_t { return 0; };
    std::ofstream(pc.DosFolder + "/" + std::string("A") + std::string(78, 'N')) << "";
    Exec(name, tail);
    ASSERT_EQ(pc.Executions.size(), 1u);
    const ExecRequest& exec = pc.Executions[0];
    EXPECT_EQ(exec.Program, "A" + std::string(78, 'N'));
    EXPECT_EQ(exec.Tail.size(), 128u);
    EXPECT_EQ(exec.Tail[0], 126);
    EXPECT_EQ(exec.Tail[1], ' ');
    EXPECT_EQ(exec.Tail[127], 0x0D);
    EXPECT_EQ(DosError, 0);
}

TEST_F(DosTest, ARefusedExecLeavesDosErrorSet)
{
    Exec("NOSUCH.EXE"_mik, " 1"_mik);
    EXPECT_EQ(DosError, 2);
    ASSERT_EQ(pc.Executions.size(), 1u);
    EXPECT_EQ(pc.Executions[0].TailText, " 1");
}

TEST_F(DosTest, OpenAndClose)
{
    std::ofstream(pc.DosFolder + "/GAME.EXE") << "x";
    uint16_t handle = 0;
    EXPECT_TRUE(OpenFile("GAME.EXE"_mik, 0, handle));
    EXPECT_TRUE(OpenFile("game.exe"_mik, 0, handle));  // DOS names ignore case
    CloseFile(handle);
    EXPECT_FALSE(OpenFile("OTHER.EXE"_mik, 0, handle));
    // Closing a handle that is not open is a run-time error with DOS's code.
    EXPECT_EQ(ExitCodeOf([] { CloseFile(99); }), 6);
    EXPECT_EQ(pc.Stdout.rfind("Runtime error 006 at ", 0), 0u);
}

// Every game's file, with twins that differ from it and from each other in
// case only: the open fails, as DOS takes no one of them, and the host is
// told the name, so that it can say why; with one of them alone it opens
// and nothing is told.
TEST_F(DosTest, CaseTwinsOfEveryGamesFileAreTold)
{
    std::vector<std::string> told;
    pc.OnSeveralNamed = [&](const std::string& name) { told.push_back(name); };
    for (const std::string& file : AllGameFiles()) {
        SCOPED_TRACE(file);
        std::string lower = file, mixed = file;
        for (size_t i = 0; i < file.size(); ++i) {
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(file[i])));
            if (i > 0 && file[i - 1] != '.')
                mixed[i] = lower[i];
        }
        TextRef name{reinterpret_cast<const uint8_t*>(file.data()), static_cast<uint8_t>(file.size())};
        uint16_t handle = 0;
        std::ofstream(pc.DosFolder + "/" + lower) << "x";
        told.clear();
        EXPECT_TRUE(OpenFile(name, 2, handle));
        CloseFile(handle);
        EXPECT_TRUE(told.empty());
        std::ofstream(pc.DosFolder + "/" + mixed) << "x";
        EXPECT_FALSE(OpenFile(name, 2, handle));
        EXPECT_EQ(told, std::vector<std::string>{file});
        std::filesystem::remove(pc.DosFolder + "/" + lower);
        std::filesystem::remove(pc.DosFolder + "/" + mixed);
    }
}

// A session keeps the record off; then opening files leaves nothing behind.
TEST_F(DosTest, WithTheRecordOffOpeningKeepsNothing)
{
    std::ofstream(pc.DosFolder + "/GAME.EXE") << "x";
    pc.Recording = false;
    for (int i = 0; i < 1000; ++i) {
        uint16_t handle = 0;
        ASSERT_TRUE(OpenFile("GAME.EXE"_mik, 0, handle));
        CloseFile(handle);
        EXPECT_FALSE(OpenFile("NONE.EXE"_mik, 0, handle));
    }
    EXPECT_EQ(pc.FilesOpened.size(), 0u);
    EXPECT_EQ(pc.Events.size(), 0u);
}

// Only a regular file is a program: a folder, a FIFO, a device or a socket by
// a game's name counts as missing, and opening one must not wait on it (a
// FIFO's open would block until a writer comes).
TEST_F(DosTest, OnlyARegularFileOpens)
{
    const std::string folder = pc.DosFolder;
    std::filesystem::create_directory(folder + "/DIR.EXE");
    ASSERT_EQ(mkfifo((folder + "/PRINCE.EXE").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", folder + "/DR.COM");
    std::filesystem::create_symlink("PRINCE.EXE", folder + "/LINK.EXE");
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = folder + "/SOCK.EXE";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    alarm(10);  // a blocking open ends the test binary instead of hanging it
    for (const char* name : {"DIR.EXE", "PRINCE.EXE", "prince.exe", "DR.COM", "LINK.EXE", "SOCK.EXE"}) {
        for (uint8_t access : {0, 2}) {
            uint16_t handle = 0;
            TextRef text{reinterpret_cast<const uint8_t*>(name), static_cast<uint8_t>(std::strlen(name))};
            EXPECT_FALSE(OpenFile(text, access, handle))
                << name << " access " << int(access);
        }
    }
    alarm(0);
    close(sock);
}
