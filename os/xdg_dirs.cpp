/*
 * Finds the game's folders by the XDG environment variables, with the home folder from $HOME or
 * the password database as fallback, and makes them. Each getter appends mordavel to a base from
 * xdgBaseFolder; makeFolder creates the missing folders top down, flushing each parent, then
 * checks that the result is a folder it can write in.
 */
#include "os/xdg_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "os/safe_write.h"
#include "os/system_calls.h"

namespace mordavel {

namespace {

bool absolute(const char* path) { return path && path[0] == '/'; }

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (absolute(home)) return home;
  // A fixed 16 KiB buffer: an entry too large for it makes getpwuid_r fail, and the result is
  // empty.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      absolute(found->pw_dir))
    return found->pw_dir;
  return "";
}

std::string gameFolder(const char* variable, const char* fallback) {
  const std::string base = xdgBaseFolder(variable, fallback);
  return base.empty() ? "" : base + "/mordavel";
}

}  // namespace

std::string xdgBaseFolder(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  if (absolute(value)) return value;
  const std::string home = homeFolder();
  if (home.empty()) return "";
  // A home of / gives /.config here rather than //.config.
  return (home == "/" ? "" : home) + "/" + fallbackUnderHome;
}

std::string stateFolder() { return gameFolder("XDG_STATE_HOME", ".local/state"); }
std::string configFolder() { return gameFolder("XDG_CONFIG_HOME", ".config"); }
std::string dataFolder() { return gameFolder("XDG_DATA_HOME", ".local/share"); }

bool makeFolder(const std::string& folder, std::string& error) {
  if (folder.empty() || folder[0] != '/') {
    error = "no home folder to keep it in";
    return false;
  }
  const SystemCalls& sys = systemCalls();
  // Each missing folder from the top down; the XDG rules want new ones 0700.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    // For /a/b the steps are /a, then /a/b, once find returns npos and substr takes the whole
    // path.
    const std::string step = folder.substr(0, slash);
    // The parent flushed is step up to its last slash, kept to at least one character: for /a/b it
    // is /a, for /a it is /.
    if (sys.mkdir(step.c_str(), 0700) == 0) {
      // A new folder is there after a power cut only once the one above
      // it is flushed. One that cannot be made sure of goes again, so that
      // the next try makes it again.
      if (!syncFolder(step.substr(0, std::max<std::size_t>(step.find_last_of('/'), 1)), error)) {
        sys.rmdir(step.c_str());
        return false;
      }
    } else if (errno != EEXIST) {
      error = "cannot make " + step + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  // stat follows links, so a link that leads to a folder passes.
  if (sys.stat(folder.c_str(), &st) != 0) {
    error = "cannot use " + folder + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = folder + " is not a folder";
    return false;
  }
  if (sys.access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write in " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace mordavel
