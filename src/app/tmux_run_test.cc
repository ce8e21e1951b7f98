// The real program in a real terminal: tmux at 80 x 25 shows the reader's frame, Alt-X ends
// the run with exit code 0, and the pane shows the shell's screen again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "startup/startup_test_util.h"

namespace kavel {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeBytes;

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Waits (up to a generous limit, so a slow machine only waits longer) until pred holds.
template <typename Pred>
bool waitFor(Pred pred) {
  for (int i = 0; i < 200; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return pred();
}

class TmuxRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    session = "kavel-test-" + std::to_string(::getpid());
    socket = dir / "tmux.sock";
  }
  void TearDown() override {
    if (!session.empty()) run(tmux("kill-server") + " 2>/dev/null");
  }
  std::string tmux(const std::string& args) { return "tmux -S '" + socket + "' " + args; }
  std::string pane() { return run(tmux("capture-pane -p -t " + session)); }

  TempDir dir;
  std::string session;
  std::string socket;
};

TEST_F(TmuxRun, FrameThenAltXGivesTheShellBackWithExitCodeZero) {
  testing::makeDir(dir / "net");
  writeBytes(dir / "KAVEL.CFG", "SYSOP The Sysop\nSYSTEM Tmux Test System\nNODE 2:280/1\nAREA 1,M,Netmail,," +
                                   dir.path + "net\n");
  std::string script = "cd '" + dir.path + "'; echo SHELL-SCREEN-MARK; '" + std::string(KAVEL_BINARY) +
                       "' -C'" + dir.path + "KAVEL.CFG'; echo $? > '" + dir.path + "rc'; sleep 60";
  writeBytes(dir / "run.sh", script);
  ASSERT_EQ(std::system((tmux("-f /dev/null new-session -d -s " + session + " -x 80 -y 25 'sh " + dir.path +
                              "run.sh'"))
                            .c_str()),
            0);
  ASSERT_TRUE(waitFor([&] { return pane().find("Tmux Test System") != std::string::npos; })) << pane();
  std::string frame = pane();
  EXPECT_NE(frame.find("Area: 1 Netmail"), std::string::npos) << frame;
  EXPECT_NE(frame.find("No Messages in area !!"), std::string::npos) << frame;
  EXPECT_EQ(frame.find("SHELL-SCREEN-MARK"), std::string::npos) << frame;

  run(tmux("send-keys -t " + session + " M-x"));
  ASSERT_TRUE(waitFor([&] { return readFile(dir / "rc").has_value(); })) << pane();
  EXPECT_EQ(readFile(dir / "rc"), "0\n");
  std::string after = pane();
  EXPECT_NE(after.find("SHELL-SCREEN-MARK"), std::string::npos) << after;
  EXPECT_NE(after.find("KAVEL Version 3.00"), std::string::npos) << after;
  EXPECT_EQ(after.find("Area:"), std::string::npos) << after;
  EXPECT_EQ(readFile(dir / "KAVEL.OUT"), std::nullopt);
}

}  // namespace
}  // namespace kavel
