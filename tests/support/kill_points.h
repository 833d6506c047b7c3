#ifndef TUNEWRIGHT_TESTS_SUPPORT_KILL_POINTS_H_
#define TUNEWRIGHT_TESTS_SUPPORT_KILL_POINTS_H_

#include <cstdint>
#include <functional>

#include <QString>

namespace tw::testing {

// A moment of another process's writing, as seen in its folder: the `count`th time a file
// whose name passes `file` had one of the inotify events in `event` (IN_CREATE, IN_MOVED_TO...).
struct KillPoint {
  const char* name;
  uint32_t event;
  bool (*file)(const QString& name);
  int count;
};

// Runs `work` in a child process (forked, so it shares this test's code and data) and kills it
// with SIGKILL at `point` in `folder`; returns once the child is gone. False when the point
// never came (the child is killed all the same).
bool RunInChildAndKill(const std::function<void()>& work, const QString& folder,
                       const KillPoint& point);

}  // namespace tw::testing

#endif  // TUNEWRIGHT_TESTS_SUPPORT_KILL_POINTS_H_
