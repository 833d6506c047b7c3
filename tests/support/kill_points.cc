/*
 * Forks a child to run the work while the parent waits on a DirectoryWatch for the kill point,
 * then kills and reaps the child either way.
 */
#include "support/kill_points.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/directory_watch.h"

namespace tw::testing {

bool RunInChildAndKill(const std::function<void()>& work, const QString& folder,
                       const KillPoint& point) {
  // The watch exists before the fork, so no event of the child can be missed.
  DirectoryWatch watch(folder);
  const pid_t child = fork();
  EXPECT_GE(child, 0);
  if (child < 0) return false;
  if (child == 0) {
    work();
    _exit(0);  // no test teardown in the child
  }
  const bool reached = watch.WaitFor(point.event, point.file, point.count);
  kill(child, SIGKILL);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return reached;
}

}  // namespace tw::testing
