// Guards the layering: a layer includes only from layers below it, the
// plain-C++ layers stay free of Qt, only the cloud package itself sees
// the embedded cloud implementation (with the composition root, which
// chooses it), a feature area reaches another only through features/hub/,
// no two folders of services/ include each other, the screens neither name
// the shop's services composition nor make a service, and no folder grows
// too crowded to find a file in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/test_dirs.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

// Where a file stands: folder is its top-level folder, rank grows from platform at 1 to runner at
// 8, and qtFree says that Qt may not reach it.
struct Layer {
  std::string folder;
  int rank;
  bool qtFree;
};

// Every top-level folder is one layer; each includes only folders below it.
const std::vector<std::string> kOrderTopDown = {"runner",   "app",  "features", "ui",
                                                "services", "core", "domain",   "platform"};
// Folders that belong to a layer without being named after it.
const std::map<std::string, std::string> kFolderLayer = {{"niimbot_print", "services"}};
// Plain C++ layers, and the few services that draw or talk to devices.
const std::set<std::string> kQtFreeLayers = {"services", "core", "domain"};
// Path prefixes, matched from the start, that lift the ban on Qt for part of the services layer.
const std::vector<std::string> kQtServices = {"services/print/", "services/media/", "services/sound/",
                                              "services/hardware/", "niimbot_print/"};

// Adds the mapped folders to the layers' own, so niimbot_print/ is read as well though no layer
// bears its name.
std::vector<std::string> scannedFolders() {
  std::vector<std::string> out = kOrderTopDown;
  for (const auto& [folder, layer] : kFolderLayer) out.push_back(folder);
  return out;
}

// Gives nothing for a path outside the layers, such as tests/a.hpp or a bare file name. For
// services/print/slip.cpp the answer is rank 4 and not Qt-free; niimbot_print/label.cpp gets the
// same rank through kFolderLayer.
std::optional<Layer> layerOf(const std::string& path) {
  const std::string top = path.substr(0, path.find('/'));
  // Without a slash find() gives npos and substr() the whole path, so equal sizes mean that no
  // folder is named.
  if (top.size() == path.size()) return std::nullopt;
  const auto mapped = kFolderLayer.find(top);
  const std::string layer = mapped == kFolderLayer.end() ? top : mapped->second;
  const auto it = std::find(kOrderTopDown.begin(), kOrderTopDown.end(), layer);
  if (it == kOrderTopDown.end()) return std::nullopt;
  bool qtFree = kQtFreeLayers.count(layer) > 0;
  for (const auto& prefix : kQtServices) {
    if (path.rfind(prefix, 0) == 0) qtFree = false;
  }
  // Counts from the end of the list: services at index 4 of 8 gets 4, core at index 5 gets 3, so a
  // higher layer has the greater rank.
  return Layer{top, static_cast<int>(kOrderTopDown.end() - it), qtFree};
}

bool isQtHeader(const std::string& name) {
  static const std::regex qt(R"(^(Qt[A-Za-z]+/.*|Q[A-Z][A-Za-z]*)$)");
  // regex_match takes the whole name: QString and QtWidgets/QWidget match, string does not.
  return std::regex_match(name, qt);
}

// Needs both the folder and the file name: platform/cloud/embedded_store.hpp is part of it,
// platform/cloud/cloud_kit.hpp is not.
bool isEmbeddedCloud(const std::string& path) {
  return path.rfind("platform/cloud/", 0) == 0 && fs::path(path).filename().string().rfind("embedded_", 0) == 0;
}

// The cloud itself and the composition root, which picks the implementation.
bool mayUseEmbeddedCloud(const std::string& file) {
  return file.rfind("platform/cloud/", 0) == 0 || file.rfind("app/", 0) == 0;
}

// A feature area is a folder of features/; the hub is the one every area shares.
std::optional<std::string> featureAreaOf(const std::string& path) {
  const std::string prefix = "features/";
  if (path.rfind(prefix, 0) != 0) return std::nullopt;
  const auto slash = path.find('/', prefix.size());
  // A file directly in features/ has no second slash and belongs to no area.
  if (slash == std::string::npos) return std::nullopt;
  return path.substr(prefix.size(), slash - prefix.size());
}

// The exemption is for the target only: an area may include the hub, while the hub including
// another area counts as crossing. A path outside features/ has no area and never crosses.
bool crossesFeatureAreas(const std::string& from, const std::string& to) {
  const auto fromArea = featureAreaOf(from);
  const auto toArea = featureAreaOf(to);
  return fromArea && toArea && *fromArea != *toArea && *toArea != "hub";
}

bool inServices(const std::string& path) { return path.rfind("services/", 0) == 0; }

std::string folderOf(const std::string& path) { return fs::path(path).parent_path().generic_string(); }

// The composition root's one class of the shop's services, and the kinds
// of services/ class that only app/ makes.
constexpr const char* kComposition = "ShopServicesComposition";
// Spliced into a regular expression as alternatives, so a class counts when its name ends in one
// of these words.
constexpr const char* kServiceKinds =
    "Store|Service|Printer|Queue|Ledger|Transport|Issuer|Bridge|Sync|Reader|Probe|Speech|Controller";

// Past this many files at one level a folder is split by concern.
constexpr size_t kMaxFilesPerFolder = 70;

struct Include {
  int line;
  std::string target;  // project path, or the bare name of a library header
  bool project;
};

// Checks one source tree; answers one line per violation.
class LayeringChecker {
 public:
  // Reads the includes of the whole tree at once. compositionInFeatures() and crowdedFolders() go
  // back to the disk, so the tree has to stay in place until they have run.
  explicit LayeringChecker(fs::path root) : root_(std::move(root)) {
    for (const std::string& folder : scannedFolders()) scanFolder(folder);
  }

  // Not const, because bringsQt() stores its answers. One include can break several rules and then
  // gives a line for each; lines come in path order, then in the order of the includes.
  std::vector<std::string> violations() {
    std::vector<std::string> out;
    for (const auto& [file, includes] : files_) {
      // Holds a value for each file, as files_ is filled only from folders that layerOf() knows.
      const Layer from = *layerOf(file);
      for (const Include& inc : includes) {
        const std::string where = file + ":" + std::to_string(inc.line) + " includes " + inc.target;
        if (inc.project) {
          auto to = layerOf(inc.target);
          // Equal ranks pass, so files of one layer may include each other. Example:
          // core/rules.cpp (3) including services/sync/queue.hpp (4) is reported.
          if (to && to->rank > from.rank) out.push_back(where + " from a higher layer");
          if (isEmbeddedCloud(inc.target) && !mayUseEmbeddedCloud(file)) {
            out.push_back(where + ", part of the embedded cloud");
          }
          // Follows the project header through its own includes, so Qt that arrives over several
          // steps is reported for this file too.
          if (from.qtFree && bringsQt(inc.target)) out.push_back(where + ", which brings in Qt");
          if (crossesFeatureAreas(file, inc.target)) out.push_back(where + " from another feature area");
        } else if (from.qtFree && isQtHeader(inc.target)) {
          out.push_back(where + ", a Qt header");
        }
      }
    }
    return out;
  }

  size_t fileCount() const { return files_.size(); }

  // Every two folders of services/ (a sub-folder counts as a folder of its
  // own) where each includes a file of the other, with one include each way.
  std::vector<std::string> twoWayServiceFolders() const {
    std::map<std::pair<std::string, std::string>, std::string> firstInclude;
    for (const auto& [file, includes] : files_) {
      if (!inServices(file)) continue;
      for (const Include& inc : includes) {
        // An include within the same folder says nothing about two folders and is left out.
        if (!inc.project || !inServices(inc.target) || folderOf(file) == folderOf(inc.target)) continue;
        // emplace() keeps an entry that is already there, so the first include in path order
        // stands for the pair.
        firstInclude.emplace(std::pair{folderOf(file), folderOf(inc.target)}, file + " includes " + inc.target);
      }
    }
    std::vector<std::string> out;
    for (const auto& [folders, include] : firstInclude) {
      const auto back = firstInclude.find({folders.second, folders.first});
      // Both directions are in the map; taking only the one whose first folder sorts lower reports
      // each pair once.
      if (folders.first < folders.second && back != firstInclude.end()) {
        out.push_back(folders.first + " and " + folders.second + " include each other: " + include + ", " +
                      back->second);
      }
    }
    return out;
  }

  // What belongs to the composition root found under features/: the shop's
  // services composition named, or a store, printer, queue or other service
  // of services/ made there. Screens are given these; app/ makes them.
  std::vector<std::string> compositionInFeatures() const {
    // Matches a declaration at the very start of a line whose name ends in one of the kinds: class
    // MemorySaleQueue does, struct ExpenseRow does not.
    static const std::regex declared(R"(^(?:class|struct)\s+(\w+(?:)" + std::string(kServiceKinds) + R"())\b)");
    // The class name lands in group 1 for make_unique and make_shared and in group 2 for new.
    static const std::regex made(R"((?:make_unique|make_shared)<(\w+)>|\bnew\s+(\w+)\s*[({])");
    std::set<std::string> services;
    // Collects the names in a pass of its own, because features/ sorts before services/ in files_
    // and would otherwise be checked against an empty set.
    for (const auto& [file, includes] : files_) {
      if (!inServices(file) && file.rfind("niimbot_print/", 0) != 0) continue;
      forEachLine(file, [&](int, const std::string& text) {
        std::smatch m;
        if (std::regex_search(text, m, declared)) services.insert(m[1]);
      });
    }
    std::vector<std::string> out;
    for (const auto& [file, includes] : files_) {
      if (file.rfind("features/", 0) != 0) continue;
      forEachLine(file, [&](int line, const std::string& text) {
        const std::string where = file + ":" + std::to_string(line);
        if (text.find(kComposition) != std::string::npos) out.push_back(where + " names " + kComposition);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), made); it != std::sregex_iterator(); ++it) {
          const std::string name = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
          // Drops what is not a service declared in the tree, such as new QLabel(t).
          if (services.count(name)) out.push_back(where + " makes " + name + ", a service");
        }
      });
    }
    return out;
  }

  // Every folder of the layers, the tests and the benchmarks with more
  // files at its own level than a newcomer can scan.
  std::vector<std::string> crowdedFolders() const {
    std::vector<std::string> out;
    std::vector<std::string> roots = scannedFolders();
    roots.insert(roots.end(), {"tests", "bench"});
    for (const std::string& folder : roots) {
      std::error_code ec;
      // Test trees lack some of the folders, and the directory_iterator in countFolder() throws on
      // a missing one.
      if (!fs::is_directory(root_ / folder, ec)) continue;
      // The recursive walk yields only what lies below the folder, so the folder itself is counted
      // apart.
      countFolder(folder, out);
      for (auto it = fs::recursive_directory_iterator(root_ / folder, ec); !ec && it != fs::end(it); it.increment(ec)) {
        if (it->is_directory()) countFolder(fs::relative(it->path(), root_).generic_string(), out);
      }
    }
    // Directory iteration has no set order; sorting keeps the answer comparable with an expected
    // list.
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  void scanFolder(const std::string& folder) {
    std::error_code ec;
    // A missing folder sets ec and ends the loop at once instead of throwing, so a small test tree
    // needs only the folders it uses.
    for (auto it = fs::recursive_directory_iterator(root_ / folder, ec); !ec && it != fs::end(it); it.increment(ec)) {
      const auto ext = it->path().extension();
      if (!it->is_regular_file() || (ext != ".cpp" && ext != ".hpp" && ext != ".h")) continue;
      // Relative to the root and with forward slashes, the form projectPath() gives too, so
      // include targets can be looked up in files_.
      std::string rel = fs::relative(it->path(), root_).generic_string();
      files_.emplace(rel, readIncludes(rel));
    }
  }

  template <class F>
  void forEachLine(const std::string& rel, F&& f) const {
    std::ifstream in(root_ / rel);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) f(line, text);
  }

  void countFolder(const std::string& folder, std::vector<std::string>& out) const {
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(root_ / folder)) files += entry.is_regular_file() ? 1 : 0;
    // Exactly 70 files pass; 71 are reported.
    if (files > kMaxFilesPerFolder) out.push_back(folder + " holds " + std::to_string(files) + " files");
  }

  std::vector<Include> readIncludes(const std::string& rel) const {
    // Group 1 is the opening quote or bracket, group 2 the name. Blanks around the hash are
    // allowed, while a commented-out include starts with slashes and doesn't match.
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::ifstream in(root_ / rel);
    std::vector<Include> includes;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (!std::regex_search(text, m, directive)) continue;
      std::string name = m[2];
      if (auto project = projectPath(rel, name, m[1] == "\"")) {
        includes.push_back({line, *project, true});
      } else {
        // A quoted name that projectPath() can't place also lands here and is then judged by its
        // name alone, as a library header.
        includes.push_back({line, name, false});
      }
    }
    return includes;
  }

  // Quoted includes name project files from the root or beside the includer.
  std::optional<std::string> projectPath(const std::string& from, const std::string& name, bool quoted) const {
    if (!quoted) return std::nullopt;
    // The root is tried before the includer's folder. Normalising gives a file one spelling,
    // whichever way it was included.
    if (fs::exists(root_ / name)) return fs::path(name).lexically_normal().generic_string();
    // For features/till/page.hpp, the name ../x.hpp becomes features/x.hpp.
    fs::path beside = (fs::path(from).parent_path() / name).lexically_normal();
    if (fs::exists(root_ / beside)) return beside.generic_string();
    if (layerOf(name)) return name;  // a missing project header still counts
    return std::nullopt;
  }

  // Whether a project header includes Qt, directly or through other headers.
  bool bringsQt(const std::string& path) {
    // Each header is worked out once; qtBearing_ keeps the answer for the later includes of it.
    if (auto known = qtBearing_.find(path); known != qtBearing_.end()) return known->second;
    qtBearing_[path] = false;  // breaks include cycles
    auto file = files_.find(path);
    bool qt = false;
    // A project header that wasn't scanned, such as one that doesn't exist, counts as free of Qt.
    if (file != files_.end()) {
      for (const Include& inc : file->second) {
        qt = qt || (inc.project ? bringsQt(inc.target) : isQtHeader(inc.target));
      }
    }
    return qtBearing_[path] = qt;
  }

  fs::path root_;
  // Keyed by path from the root; the map's sorted order is what the reports and their expected
  // lists follow.
  std::map<std::string, std::vector<Include>> files_;
  std::map<std::string, bool> qtBearing_;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += "  " + line + "\n";
  return out;
}

TEST(Layering, CheckerFindsEachKindOfViolation) {
  // The process id keeps test programs that run at the same time out of each other's tree.
  const fs::path root = fs::temp_directory_path() / ("tamberlo_layering_" + std::to_string(::getpid()));
  // Clears what an aborted run with the same process id may have left.
  fs::remove_all(root);
  // Holds allowed cases beside the forbidden ones: Qt in services/print/, an include of the hub,
  // and one within the admin area have no line in expected.
  const std::map<std::string, std::string> tree = {
      {"platform/state/qt_helper.hpp", "#include <QObject>\n"},
      {"platform/cloud/embedded_store.hpp", "#include \"platform/cloud/cloud_kit.hpp\"\n"},
      {"platform/cloud/cloud_kit.hpp", ""},
      {"domain/models/sale.hpp", "#include \"platform/cloud/cloud_kit.hpp\"\n#include \"services/x.hpp\"\n"},
      {"domain/models/widget.cpp", "#include <QString>\n#include <string>\n"},
      {"core/router.cpp", "#include \"platform/state/qt_helper.hpp\"\n"},
      {"core/rules.cpp", "#include \"services/sync/queue.hpp\"\n"},
      {"services/sync/queue.hpp", ""},
      {"ui/theme.cpp", "#include <QtWidgets/QWidget>\n#include \"features/till/page.hpp\"\n"},
      {"services/print/slip.cpp", "#include <QPainter>\n#include \"core/router.hpp\"\n"},
      {"services/x.hpp", "#include \"platform/cloud/embedded_store.hpp\"\n"},
      {"features/till/page.hpp", "#include \"ui/theme.hpp\"\n#include \"../x.hpp\"\n"},
      {"app/root.cpp", "#include \"features/till/page.hpp\"\n#include \"runner/main.hpp\"\n"},
      {"niimbot_print/label.cpp", "#include <QImage>\n#include \"features/till/page.hpp\"\n"},
      {"features/hub/providers.hpp", ""},
      {"features/admin/stock/count.cpp",
       "#include \"features/hub/providers.hpp\"\n#include \"features/till/page.hpp\"\n"
       "#include \"features/admin/parts/card.hpp\"\n"},
  };
  for (const auto& [path, text] : tree) {
    fs::create_directories((root / path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the checker reads it.
    std::ofstream(root / path) << text;
  }
  auto found = LayeringChecker(root).violations();
  fs::remove_all(root);

  const std::vector<std::string> expected = {
      "app/root.cpp:2 includes runner/main.hpp from a higher layer",
      "core/router.cpp:1 includes platform/state/qt_helper.hpp, which brings in Qt",
      "core/rules.cpp:1 includes services/sync/queue.hpp from a higher layer",
      "domain/models/sale.hpp:2 includes services/x.hpp from a higher layer",
      "domain/models/widget.cpp:1 includes QString, a Qt header",
      "features/admin/stock/count.cpp:2 includes features/till/page.hpp from another feature area",
      "niimbot_print/label.cpp:2 includes features/till/page.hpp from a higher layer",
      "services/x.hpp:1 includes platform/cloud/embedded_store.hpp, part of the embedded cloud",
      "ui/theme.cpp:2 includes features/till/page.hpp from a higher layer",
  };
  EXPECT_EQ(found, expected) << joined(found);
}

TEST(Layering, CheckerFindsCrowdedFolders) {
  const fs::path root = fs::temp_directory_path() / ("tamberlo_crowded_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const auto fill = [&root](const std::string& folder, size_t files) {
    fs::create_directories(root / folder);
    for (size_t i = 0; i < files; ++i) std::ofstream(root / folder / ("f" + std::to_string(i) + ".hpp"));
  };
  // A folder at the limit with two more files in a folder below it: 70 are counted, not 72, so it
  // isn't reported.
  fill("ui/theme", kMaxFilesPerFolder);
  fill("ui/theme/colors", 2);
  fill("features/till", kMaxFilesPerFolder + 1);
  // tests/ is no layer but is counted all the same.
  fill("tests/services", kMaxFilesPerFolder + 2);
  const auto found = LayeringChecker(root).crowdedFolders();
  fs::remove_all(root);

  const std::vector<std::string> expected = {"features/till holds 71 files", "tests/services holds 72 files"};
  EXPECT_EQ(found, expected) << joined(found);
}

TEST(Layering, CheckerFindsServiceFoldersIncludingEachOther) {
  const fs::path root = fs::temp_directory_path() / ("tamberlo_two_way_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const std::map<std::string, std::string> tree = {
      // Each way through a different file.
      {"services/auth/phone.hpp", ""},
      {"services/auth/demo_cache.cpp", "#include \"services/sync/key.hpp\"\n"},
      {"services/sync/key.hpp", ""},
      {"services/sync/key.cpp", "#include \"services/sync/key.hpp\"\n#include \"services/auth/phone.hpp\"\n"},
      // A sub-folder and the folder above it.
      {"services/catalog/index.hpp", "#include \"services/catalog/central/rows.hpp\"\n"},
      {"services/catalog/central/rows.hpp", "#include \"services/catalog/index.hpp\"\n"},
      // One way only, and a pair outside services/.
      {"services/stock/ledger.cpp", "#include \"services/auth/phone.hpp\"\n#include \"services/catalog/index.hpp\"\n"},
      {"core/a/one.hpp", "#include \"core/b/two.hpp\"\n"},
      {"core/b/two.hpp", "#include \"core/a/one.hpp\"\n"},
  };
  for (const auto& [path, text] : tree) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  const auto found = LayeringChecker(root).twoWayServiceFolders();
  fs::remove_all(root);

  const std::vector<std::string> expected = {
      "services/auth and services/sync include each other: services/auth/demo_cache.cpp includes "
      "services/sync/key.hpp, services/sync/key.cpp includes services/auth/phone.hpp",
      "services/catalog and services/catalog/central include each other: services/catalog/index.hpp includes "
      "services/catalog/central/rows.hpp, services/catalog/central/rows.hpp includes services/catalog/index.hpp",
  };
  EXPECT_EQ(found, expected) << joined(found);
}

TEST(Layering, CheckerFindsTheCompositionInFeatures) {
  const fs::path root = fs::temp_directory_path() / ("tamberlo_composed_" + std::to_string(::getpid()));
  fs::remove_all(root);
  // ExpenseRow is made in features/ but has no service kind in its name, and app/ may make
  // services and name the composition, so neither is expected.
  const std::map<std::string, std::string> tree = {
      {"services/stores/expense_store.hpp", "class ExpenseStore {};\nstruct ExpenseRow {};\n"},
      {"services/sync/sale_queue.hpp", "class MemorySaleQueue final : public SaleQueue {};\n"},
      {"features/admin/expenses.cpp",
       "auto a = std::make_unique<ExpenseStore>(x);\nauto b = std::make_unique<ExpenseRow>();\n"
       "auto* q = new MemorySaleQueue(p);\nauto* w = new QLabel(t);\n"},
      {"features/till/page.hpp", "class ShopServicesComposition;\n"},
      {"app/composition.cpp", "auto a = std::make_unique<ExpenseStore>(x);\nShopServicesComposition hub;\n"},
  };
  for (const auto& [path, text] : tree) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
  const auto found = LayeringChecker(root).compositionInFeatures();
  fs::remove_all(root);

  const std::vector<std::string> expected = {
      "features/admin/expenses.cpp:1 makes ExpenseStore, a service",
      "features/admin/expenses.cpp:3 makes MemorySaleQueue, a service",
      "features/till/page.hpp:1 names ShopServicesComposition",
  };
  EXPECT_EQ(found, expected) << joined(found);
}

TEST(Layering, SourceTreeKeepsItsLayers) {
  const fs::path source = testing::testSourceDir();
  // Guards against a wrong path, under which the checks below would have nothing to find and pass.
  ASSERT_TRUE(fs::exists(source / "cmake" / "layers.cmake")) << source << " is not the source tree";
  LayeringChecker checker{source};
  EXPECT_GT(checker.fileCount(), 10u);
  auto found = checker.violations();
  // EXPECT rather than ASSERT, so one broken rule doesn't hide the reports of the others.
  EXPECT_TRUE(found.empty()) << "layering violations:\n" << joined(found);
  const auto crowded = checker.crowdedFolders();
  EXPECT_TRUE(crowded.empty()) << "folders to split by concern:\n" << joined(crowded);
  const auto twoWay = checker.twoWayServiceFolders();
  EXPECT_TRUE(twoWay.empty()) << "folders of services/ to put one above the other:\n" << joined(twoWay);
  const auto composed = checker.compositionInFeatures();
  EXPECT_TRUE(composed.empty()) << "for app/ to compose and hand to the screens:\n" << joined(composed);
}

}  // namespace
}  // namespace tamberlo
