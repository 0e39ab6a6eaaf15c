#include "ui/fltk/fltk_fonts.h"

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/stat.h>

namespace mordavel {

namespace {

constexpr const char* kStoryFontFamily = "Tahoma";
constexpr const char* kFallbackFontFamily = "DejaVu Sans";
constexpr const char* kTahomaFile = "/usr/share/wine/fonts/tahoma.ttf";

// True when a font the game added itself is of the family.
bool addedFontsHave(const char* family) {
  const FcFontSet* added = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; added && i < added->nfont; ++i) {
    FcChar8* name = nullptr;
    for (int j = 0; FcPatternGetString(added->fonts[i], FC_FAMILY, j, &name) == FcResultMatch; ++j)
      if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) return true;
  }
  return false;
}

bool fontconfigHasFamily(const char* family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pattern) return false;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  if (match) {
    FcChar8* name = nullptr;
    for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
      found = strcasecmp(reinterpret_cast<const char*>(name), family) == 0;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

std::string storyFamily() {
  if (!FcInit()) return kFallbackFontFamily;
  // A rescan would build a fresh configuration without the added files.
  FcConfigSetRescanInterval(nullptr, 0);
  struct stat st {};
  if (stat(kTahomaFile, &st) == 0 && S_ISREG(st.st_mode))
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(kTahomaFile));
  // The face just added answers at once; only without it are all the
  // machine's fonts searched.
  return addedFontsHave(kStoryFontFamily) || fontconfigHasFamily(kStoryFontFamily)
             ? kStoryFontFamily
             : kFallbackFontFamily;
}

}  // namespace

std::string prepareStoryFont() {
  // FLTK keeps the name's pointer: it must live as long as the program.
  static const std::string family = storyFamily();
  Fl::set_font(kStoryFont, family.c_str());
  return family;
}

}  // namespace mordavel
