// contentc: turns the readable content sources into the client's packaged copy. Each step is a
// sub-command writing below one content output folder; the build runs them from content/.
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "package_step.h"
#include "table_step.h"

namespace {

namespace fs = std::filesystem;

// Parses the command line into options and positional words, looks the step up by name in a table
// and runs it. Each small wrapper checks that its required arguments are present, fills in
// defaults and forwards to the contentc function doing the work. The exit code is the step's own
// result, 1 after an exception, or 2 with the usage text when the call was malformed.
struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // --name value

  bool Has(const std::string& name) const { return options.count(name) > 0; }
  // An absent option and an empty one look alike here; use Has where the difference matters.
  std::string Get(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
  }
};

// A negative result from run means the arguments were wrong and makes main print the usage; other
// values become the exit code.
struct Step {
  const char* name;
  const char* usage;
  int (*run)(const Args&);
};

int Tables(const Args& a) {
  if (!a.Has("src") || !a.Has("out") || !a.positional.empty()) return -1;
  return contentc::RunTablesStep(a.Get("src"), a.Get("out"), std::cerr);
}

int Dump(const Args& a) {
  // A missing --out is passed on as an empty string, not refused as in the other steps.
  if (a.positional.size() != 1) return -1;
  return contentc::RunDumpStep(a.positional[0], a.Get("out"), std::cout, std::cerr);
}

// --version: the version every listed file gets unless <src>/versions.json names another.
int VersionOf(const Args& a) { return a.Has("version") ? std::stoi(a.Get("version")) : 1; }

int Package(const Args& a) {
  if (!a.Has("src") || !a.Has("out") || !a.positional.empty()) return -1;
  return contentc::RunPackageStep(a.Get("src"), a.Get("out"), VersionOf(a), std::cerr);
}

// --src defaults to the sources of the working folder.
int Sheet(const Args& a) {
  if (!a.Has("out") || !a.positional.empty()) return -1;
  return contentc::RunSheetStep(a.Has("src") ? a.Get("src") : std::string("content"), a.Get("out"), std::cerr);
}

int FileInfo(const Args& a) {
  if (!a.Has("out") || !a.positional.empty()) return -1;
  return contentc::RunFileInfoStep(a.Has("src") ? a.Get("src") : std::string(), a.Get("out"), VersionOf(a), std::cerr);
}

// Usage prints only the usage text, so each one has to begin with the step's name. A new step
// needs just its wrapper and an entry here.
const Step kSteps[] = {
    {"tables", "tables --src <table sources> --out <content output>   write res/bins/reference.bytes", Tables},
    {"dump", "dump <reference.bytes> [--out <dir>]   print the file as table sources (one file per table in <dir>)",
     Dump},
    {"package",
     "package --src <content sources> --out <content output> [--version N]   write the ui, model, effect, "
     "sprite-atlas and sound packages, then res/fileinfo.xml",
     Package},
    {"sheet", "sheet --out <dir> [--src <content sources>]   write the contact sheet of every sprite atlas, one PNG each",
     Sheet},
    {"fileinfo", "fileinfo --out <content output> [--src <content sources>] [--version N]   only res/fileinfo.xml",
     FileInfo},
};

int Usage() {
  std::cerr << "usage: contentc <step> ...\n";
  for (const Step& s : kSteps) std::cerr << "  contentc " << s.usage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string name = argv[1];
  Args args;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0) {
      if (i + 1 >= argc) return Usage();
      // The next word is taken as the value whatever it looks like, so "--src --out x" sets src to
      // "--out" and leaves x positional. A repeated option keeps its last value.
      args.options[a.substr(2)] = argv[++i];
    } else {
      args.positional.push_back(a);
    }
  }
  for (const Step& s : kSteps) {
    if (name != s.name) continue;
    try {
      int rc = s.run(args);
      return rc < 0 ? Usage() : rc;
    } catch (const std::exception& e) {
      std::cerr << "contentc " << name << ": " << e.what() << "\n";
      return 1;
    }
  }
  return Usage();
}
