/*
 * Suggests a dated file in the home folder, shows FLTK's native save chooser and writes the story
 * pieces to the picked path. A cancel, or an empty pick, counts as success and writes nothing.
 */
#include "ui/fltk/fltk_transcript.h"

#include <FL/Fl_Native_File_Chooser.H>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <ctime>

#include "formats/time_text.h"
#include "os/safe_write.h"

namespace mordavel {

namespace {

// Tries HOME, then the user's password entry, then the working folder.
std::string homeFolder() {
  if (const char* home = getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return ".";
}

// "mordavel-2026-12-12-1530.txt" for a save at 15:30 local time.
std::string transcriptName(std::time_t when) {
  return localTimeText(when, "mordavel-%Y-%m-%d-%H%M.txt");
}

}  // namespace

bool saveTranscript(const TextPieces& story, std::string& error) {
  const std::string home = homeFolder();
  // A whole path: FLTK's own chooser reads a bare name in the working folder.
  const std::string suggested = home + "/" + transcriptName(std::time(nullptr));
  Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
  chooser.title("Save the story");
  chooser.directory(home.c_str());
  chooser.preset_file(suggested.c_str());
  chooser.filter("Text\t*.txt");
  chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM | Fl_Native_File_Chooser::NEW_FOLDER);
  // The chooser returns 0 for a picked file and 1 for a cancel; any other value is a failure,
  // reported with FLTK's message when it gives one.
  switch (chooser.show()) {
    case 0:
      break;
    case 1:  // cancelled
      return true;
    default:
      error = chooser.errmsg() ? chooser.errmsg() : "the file chooser could not be opened";
      return false;
  }
  const char* picked = chooser.filename();
  if (!picked || !*picked) return true;
  return writeTranscriptFile(picked, story, error);
}

}  // namespace mordavel
