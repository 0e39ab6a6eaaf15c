/*
 * Checks argv in a single pass and stops at the first problem, returning a message that ends with
 * a hint to use --help. Any program takes help, version and --seed. Flags and value options count
 * only when the calling program lists them in OwnOptions.
 */
#include "os/command_line.h"

#include <algorithm>
#include <charconv>

namespace mordavel {

namespace {

// The seed must be all decimal digits. A sign, trailing text or anything above 4294967295 is
// refused.
std::optional<std::uint32_t> seedFrom(const std::string& text) {
  std::uint32_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seed);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return seed;
}

}  // namespace

std::string readCommandLine(const std::string& program, int argc, const char* const* argv,
                            const OwnOptions& own, CommandLine& line) {
  auto among = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  auto problem = [&](const std::string& what) {
    return program + ": " + what + "\nTry '" + program + " --help'.\n";
  };
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // No plain arguments are taken, so anything after "--" is an error.
    if (optionsEnded || arg.empty() || arg[0] != '-') {
      return problem("unexpected argument '" + arg + "'");
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      line.help = true;
      continue;
    }
    if (arg == "--version") {
      line.version = true;
      continue;
    }
    if (among(own.flags, arg)) {
      line.flags.insert(arg);
      continue;
    }
    std::string name = arg, value;
    bool hasValue = false;
    // Only a "--name=value" argument is split. An own flag given as "--new=1" therefore ends up as
    // an unknown option.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    if (name != "--seed" && !among(own.withValue, name))
      return problem("unknown option '" + arg + "'");
    if (!hasValue) {
      if (i + 1 >= argc) return problem(name + " needs a value");
      // The next argument is taken as the value even when it starts with a dash, so "--seed
      // --help" fails as a bad seed.
      value = argv[++i];
    }
    if (name == "--seed") {
      line.seed = seedFrom(value);
      if (!line.seed)
        return problem("--seed needs a whole number from 0 to 4294967295, not '" + value + "'");
    } else {
      // When an option is given twice, the last value wins.
      line.values[name] = value;
    }
  }
  return "";
}

std::string versionLine(const std::string& program) {
  return program + " " + MORDAVEL_VERSION + "\n";
}

}  // namespace mordavel
