// The Windows kit as a lab receives it: the zip that scripts/package made,
// unpacked. Its checksums hold, its DLLs and probe.exe are the very files
// the other Wine tests ran on, each carries the project's version, and every
// DLL, 32- and 64-bit, loads under Wine with its texts and reads a frame
// through its own port, COM1 to COM8 each on a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <unistd.h>

#include "driver_module.h"
#include "expected_answers.h"
#include "host_process.h"
#include "pe_checks.h"
#include "project_version.h"
#include "pty_line.h"
#include "child_process.h"
#include "wine_session.h"

namespace wine_tests {
namespace {

namespace fs = std::filesystem;

constexpr int KitPorts = 8;
static_assert(KitPorts <= WinePrefix::Ports, "the prefix names every port of the kit");

std::string Sha256(const std::string& path) {
  const Result r = RunCommand("sha256sum", {"--", path}, {}, std::chrono::seconds(30));
  if (r.exitCode != 0 || r.out.size() < 64) throw std::runtime_error("sha256sum " + path + " failed");
  return r.out.substr(0, 64);
}

// The kit given, or in a folder given, the newest zip of this version that
// scripts/package made there (a tree with local changes makes +dirty ones,
// a tree without its history +unknown ones).
std::string KitZipPath() {
  if (!fs::is_directory(KitZip())) return KitZip();
  std::string newest;
  for (const char* suffix : {"", "+dirty", "+unknown"}) {
    const std::string zip =
        KitZip() + "/serial-instrument-drivers-" + PROJECT_VERSION_TEXT + suffix + "-windows.zip";
    if (fs::exists(zip) && (newest.empty() || fs::last_write_time(zip) > fs::last_write_time(newest))) newest = zip;
  }
  if (newest.empty()) throw std::runtime_error("no kit of version " PROJECT_VERSION_TEXT " in " + KitZip() +
                                               " (scripts/package makes it)");
  return newest;
}

// A folder of its own, removed when the test program ends.
struct UnpackedKit {
  std::string dir;
  ~UnpackedKit() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

// The zip, unpacked once for the whole run.
const std::string& KitDir() {
  static const UnpackedKit kit{fs::temp_directory_path() / ("driver-kit-" + std::to_string(getpid()))};
  static const bool unpacked = [] {
    const std::string zip = KitZipPath();
    fs::remove_all(kit.dir);
    const Result r = RunCommand("python3", {"-m", "zipfile", "-e", zip, kit.dir}, {}, std::chrono::seconds(60));
    if (r.exitCode != 0) throw std::runtime_error("cannot unpack " + zip + ": " + r.out + r.err);
    return true;
  }();
  (void)unpacked;
  return kit.dir;
}

struct KitFolder {
  const char* name;  // x86, x64
  bool win64;
};
void PrintTo(const KitFolder& f, std::ostream* out) { *out << f.name; }
const KitFolder Folders[] = {{"x86", false}, {"x64", true}};

std::string BuildDirOf(const KitFolder& f) { return f.win64 ? Win64BuildDir() : Win32BuildDir(); }

// What a deliverable of the kit must be: thermcomN or luxcomN on COMN, its
// texts those of thermcom2 and luxcom1 with the port's digit; or thermcom
// or luxcom, which find their port (com 0), with texts that say so.
struct KitDriver {
  std::string file;
  int com;
  const Deliverable* pattern;
  std::string titre;
  std::string detail;
};

std::string WithPort(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::vector<KitDriver> KitDrivers() {
  std::vector<KitDriver> drivers;
  const struct {
    const char* stem;
    const char* pattern;
    int patternPort;
    const char* findTitre;
    const char* findDetail;
  } families[] = {
      {"thermcom", "thermcom2", 2, "Thermom\xE8" "tre TM906, port auto",
       "DLL pour thermom\xE8" "tre TM906, port auto, par Vandrelle, le 25 janvier 2003"},
      {"luxcom", "luxcom1", 1, "luxm\xE8" "tre LX105, port auto",
       "DLL pour luxm\xE8" "tre  LX105, port auto, par Vandrelle, le 22 janvier 2003"},
  };
  for (const auto& family : families) {
    const Deliverable& d = DeliverableNamed(family.pattern);
    drivers.push_back({family.stem + std::string(".dll"), 0, &d, family.findTitre, family.findDetail});
    const std::string from = std::to_string(family.patternPort) + ":";
    for (int com = 1; com <= KitPorts; ++com) {
      const std::string to = std::to_string(com) + ":";
      drivers.push_back({family.stem + std::to_string(com) + ".dll", com, &d, WithPort(d.titre, from, to),
                         WithPort(d.detail, from, to)});
    }
  }
  return drivers;
}

// Windows-1252 to UTF-8, for the version resource's description.
std::string Utf8(const std::string& windows1252) {
  std::string out;
  for (unsigned char c : windows1252) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {  // the texts' accents and the degree sign all lie in Latin-1
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

class Kit : public testing::Test {
 protected:
  void SetUp() override {
    if (KitZip().empty()) GTEST_SKIP() << "no kit given (wine_tests --kit ZIP; scripts/package makes one)";
  }
};

TEST_F(Kit, ChecksumsCoverEveryOtherFileAndMatch) {
  std::map<std::string, std::string> listed;
  std::istringstream sums(ReadFile(KitDir() + "/SHA256SUMS"));
  for (std::string line; std::getline(sums, line);) {
    ASSERT_GT(line.size(), 66u) << "SHA256SUMS line: " << line;
    ASSERT_EQ(line.substr(64, 2), " *") << "SHA256SUMS line: " << line;
    listed[line.substr(66)] = line.substr(0, 64);
  }
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(KitDir())) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), KitDir()).generic_string());
  }
  files.erase("SHA256SUMS");
  std::set<std::string> names;
  for (const auto& l : listed) names.insert(l.first);
  EXPECT_EQ(names, files) << "SHA256SUMS must list every other file of the kit, and only those";
  for (const auto& l : listed) {
    if (files.count(l.first)) {
      EXPECT_EQ(Sha256(KitDir() + "/" + l.first), l.second) << l.first;
    }
  }
}

// README.txt and LISEZMOI.txt, as Notepad opens them: CRLF line ends only,
// UTF-8 behind its byte-order mark (which Notepad shows right on every
// Windows), the accents of the French text included; each with the words a
// teacher searches for in the troubles met first, as Windows shows them in
// that language, and none of the French that read as a translation. The
// French is set as French is printed: a no-break space (U+00A0) before
// ; : ? ! and inside « », so that no line starts with one of them.
TEST_F(Kit, TextsAreUtf8WithWindowsLineEndsAndTheVersion) {
  struct KitText {
    const char* name;
    std::vector<std::string> mustHold;     // UTF-8
    std::vector<std::string> mustNotHold;  // UTF-8
    bool frenchSpacing;
  };
  const KitText texts[] = {
      {"README.txt",
       {"COM9 and above", "No COM port at all", "yellow triangle", "type cmd", "administrator",
        "Windows protected your PC", "\"More info\", then \"Run anyway\"", "\"Unblock\"", "SHA256SUMS",
        "Error 193", "is not a valid Win32 application", "(32 bit)", "Program Files (x86)",
        "Readings at 0", "before or after starting the host", "within about two seconds", "keep their last value",
        "same USB socket", "probe find shows", "\"Extract All...\"", "Smart App Control",
        "The host cannot load the driver", "\"frozen\" school PC",
        "One file for every PC: thermcom.dll and luxcom.dll", "port auto", "another USB socket",
        "microcontroller boards", "is not promised"},
       {},
       false},
      {"LISEZMOI.txt",
       {"COM9 et au-del\xC3\xA0", "Aucun port COM", "triangle jaune", "tapez cmd", "administrateur",
        "Thermom\xC3\xA8tre TM906 en Com12:", "Windows a prot\xC3\xA9g\xC3\xA9 votre ordinateur",
        "Informations compl\xC3\xA9mentaires", "Ex\xC3\xA9" "cuter quand m\xC3\xAAme", "D\xC3\xA9" "bloquer",
        "erreur 193", "n'est pas une application Win32 valide", "(32 bits)", "Program Files (x86)",
        "Mesures \xC3\xA0 0", "avant ou apr\xC3\xA8s avoir lanc\xC3\xA9 le logiciel d'acquisition",
        "en deux secondes environ", "gardent leur derni\xC3\xA8re valeur", "m\xC3\xAAme prise USB",
        "donne le nouveau num\xC3\xA9ro", "dossier compress\xC3\xA9 (zip)", "Extraire tout",
        "Contr\xC3\xB4le intelligent des applications", "\xC2\xAB\xC2\xA0Programmes (x86)\xC2\xA0\xC2\xBB",
        "thermom\xC3\xA8tre TM906 \xC3\xA0 deux sondes", "barre d'adresses", "9\xC2\xA0" "600 bit/s",
        "ordinateur \xC2\xAB\xC2\xA0gel\xC3\xA9\xC2\xA0\xC2\xBB",
        "Un seul fichier pour tous les PC\xC2\xA0: thermcom.dll et luxcom.dll", "port auto", "autre prise USB",
        "cartes \xC3\xA0 microcontr\xC3\xB4leur", "lequel des deux thermom\xC3\xA8tres"},
       {"D'ailleurs", "logiciel h\xC3\xB4te", "mauvaise vitesse", "thermom\xC3\xA8tre double", "avec son heure",
        "ne conviennent", "taille de mot", "pilote propre", "m\xC3\xAAmes octets",
        "rien n'est venu", "a l\xC3\xA2" "ch\xC3\xA9", "instrument", "sert pour", "Ctrl-C"},
       true},
  };
  for (const KitText& t : texts) {
    const std::string text = ReadFile(KitDir() + "/" + t.name);
    ASSERT_GT(text.size(), 3u) << t.name;
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << t.name << ": no UTF-8 byte-order mark";
    for (size_t i = 3; i < text.size();) {
      const unsigned char c = text[i];
      const bool lineEndOk = c == '\n'   ? text[i - 1] == '\r'
                             : c == '\r' ? i + 1 < text.size() && text[i + 1] == '\n'
                                         : true;
      ASSERT_TRUE(lineEndOk) << t.name << ": a bare CR or LF at " << i;
      // A well-formed UTF-8 sequence: its length from the lead byte, then
      // continuation bytes, no overlong two-byte form.
      const size_t length = c < 0x80 ? 1 : (c >= 0xC2 && c < 0xE0) ? 2 : (c >= 0xE0 && c < 0xF0) ? 3
                            : (c >= 0xF0 && c < 0xF5) ? 4 : 0;
      ASSERT_NE(length, 0u) << t.name << ": not UTF-8 at " << i;
      ASSERT_LE(i + length, text.size()) << t.name << ": cut short at " << i;
      for (size_t k = 1; k < length; ++k) {
        ASSERT_EQ(static_cast<unsigned char>(text[i + k]) & 0xC0, 0x80) << t.name << ": not UTF-8 at " << i;
      }
      i += length;
    }
    EXPECT_NE(text.find(PROJECT_VERSION_TEXT), std::string::npos) << t.name << " does not name the version";
    for (const std::string& part : t.mustHold) {
      EXPECT_NE(text.find(part), std::string::npos) << t.name << " does not say '" << part << "'";
    }
    for (const std::string& part : t.mustNotHold) {
      EXPECT_EQ(text.find(part), std::string::npos) << t.name << " still says '" << part << "'";
    }
    if (!t.frenchSpacing) continue;
    const std::string noBreak = "\xC2\xA0", open = "\xC2\xAB", close = "\xC2\xBB";
    for (size_t at = 0; at < text.size(); ++at) {
      const bool mark = std::string(";:?!").find(text[at]) != std::string::npos || text.compare(at, 2, close) == 0;
      // A mark after a plain space, or at the start of a line (a break
      // where the no-break space should have held); C:\ and "Com4:" keep
      // their colon close.
      if (mark && at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\n')) {
        ADD_FAILURE() << t.name << ": a plain space or a line end before '" << text.substr(at, 2) << "' in '"
                      << text.substr(at < 40 ? 0 : at - 40, 60) << "'";
      }
      if (text.compare(at, 2, open) == 0 && text.compare(at + 2, 2, noBreak) != 0) {
        ADD_FAILURE() << t.name << ": no no-break space after the opening quote in '" << text.substr(at, 40) << "'";
      }
    }
  }
}

class KitFolders : public Kit, public testing::WithParamInterface<KitFolder> {
 protected:
  std::string Folder() const { return KitDir() + "/" + GetParam().name; }
};

TEST_P(KitFolders, HoldEveryPortsDriversAndTheProbeAsTheTestsRanThem) {
  std::set<std::string> expected = {"probe.exe"};
  for (const auto& d : KitDrivers()) expected.insert(d.file);
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(Folder())) found.insert(entry.path().filename().string());
  EXPECT_EQ(found, expected) << Folder();

  // The build tree's list of what it made for the kit: the files the Wine
  // tests loaded.
  std::istringstream built(ReadFile(BuildDirOf(GetParam()) + "/kit_files.txt"));
  size_t compared = 0;
  for (std::string path; std::getline(built, path);) {
    if (path.empty()) continue;
    const std::string name = fs::path(path).filename().string();
    EXPECT_TRUE(ReadFile(Folder() + "/" + name) == ReadFile(path))
        << Folder() << "/" << name << " differs from " << path << ", which the tests ran on (run scripts/package)";
    ++compared;
  }
  EXPECT_EQ(compared, expected.size()) << BuildDirOf(GetParam()) << "/kit_files.txt";
}

TEST_P(KitFolders, EveryDllExportsTheInterfaceAndImportsOnlySystemDlls) {
  for (const auto& d : KitDrivers()) {
    ExpectDriverExports(Folder() + "/" + d.file, GetParam().win64);
    ExpectSystemImportsOnly(Folder() + "/" + d.file);
  }
  ExpectProgramSystemImportsOnly(Folder() + "/probe.exe");
}

std::unique_ptr<HostProcess> StartHostIn(const KitFolder& folder, const std::string& dir) {
  auto host = std::make_unique<HostProcess>(SharedPrefix(), BuildDirOf(folder) + "/tests/wine/wine_test_host.exe", dir);
  const auto expected = folder.win64 ? HostArchitecture::X86_64 : HostArchitecture::I386;
  if (host->Architecture() != expected) throw std::runtime_error("the test host is not of the folder's architecture");
  return host;
}

TEST_P(KitFolders, EveryFileCarriesTheProjectVersion) {
  auto host = StartHostIn(GetParam(), Folder());
  const std::string fixed = std::string(PROJECT_VERSION_TEXT) + ".0";
  // The description ends in the word size, so that a copied file tells it.
  const std::string bits = GetParam().win64 ? " (64 bits)" : " (32 bits)";
  std::vector<std::pair<std::string, std::string>> files;  // file, description in UTF-8
  for (const auto& d : KitDrivers()) files.push_back({d.file, Utf8(d.titre) + bits});
  files.push_back({"probe.exe", ""});
  for (const auto& [file, description] : files) {
    const Reply r = host->Command("version " + file);
    ASSERT_TRUE(r.ok) << file << ": " << r.line;
    EXPECT_EQ(r.Field("fixed"), fixed) << file << ": file version";
    EXPECT_EQ(r.Field("product"), fixed) << file << ": product version";
    EXPECT_EQ(r.Bytes("fileversion"), PROJECT_VERSION_TEXT) << file;
    EXPECT_EQ(r.Bytes("productversion"), PROJECT_VERSION_TEXT) << file;
    EXPECT_EQ(r.Bytes("originalfilename"), file) << file;
    EXPECT_EQ(r.Bytes("internalname"), fs::path(file).stem().string()) << file;
    EXPECT_FALSE(r.Bytes("productname").empty()) << file;
    if (description.empty()) {
      const std::string given = r.Bytes("description");
      EXPECT_TRUE(given.size() > bits.size() && given.substr(given.size() - bits.size()) == bits)
          << file << ": FileDescription '" << given << "'";
    } else {
      EXPECT_EQ(r.Bytes("description"), description) << file << ": FileDescription";
    }
  }
}

// Properties, Details shows the string table of Windows' language: a French
// one for French Windows, an English one otherwise, each whole. A driver's
// description is its own title, French in both; the probe's is said in each
// language.
TEST_P(KitFolders, PropertiesSpeakTheLanguageOfWindows) {
  auto host = StartHostIn(GetParam(), Folder());
  const std::string bits = GetParam().win64 ? " (64 bits)" : " (32 bits)";
  struct Table {
    const char* name;
    const char* product;
    std::string probe;  // the probe's description
  };
  const Table tables[] = {
      {"040C04B0", "Pilotes d'appareils \xC3\xA0 liaison s\xC3\xA9rie",
       "Outil de diagnostic des ports s\xC3\xA9rie, des appareils et de leurs pilotes" + bits},
      {"040904B0", "Serial instrument drivers",
       "Serial instrument probe: checks a port, its instrument and a driver" + bits},
  };
  std::vector<std::pair<std::string, std::string>> files;  // file, description in UTF-8 (empty: the probe's)
  for (const auto& d : KitDrivers()) files.push_back({d.file, Utf8(d.titre) + bits});
  files.push_back({"probe.exe", ""});
  for (const auto& [file, description] : files) {
    for (const Table& t : tables) {
      SCOPED_TRACE(file + ", table " + t.name);
      const Reply r = host->Command("version " + file + " " + t.name);
      ASSERT_TRUE(r.ok) << r.line;
      // French first: a program that reads only the first table gets the
      // drivers' own language.
      EXPECT_EQ(r.Field("translations"), "040C04B0,040904B0");
      EXPECT_EQ(r.Bytes("productname"), t.product);
      EXPECT_EQ(r.Bytes("description"), description.empty() ? t.probe : description);
      EXPECT_EQ(r.Bytes("fileversion"), PROJECT_VERSION_TEXT);
      EXPECT_EQ(r.Bytes("productversion"), PROJECT_VERSION_TEXT);
      EXPECT_EQ(r.Bytes("originalfilename"), file);
      EXPECT_EQ(r.Bytes("internalname"), fs::path(file).stem().string());
    }
  }
}

TEST_P(KitFolders, EveryDllLoadsWithItsTextsAndReadsAFrameThroughItsOwnPort) {
  auto host = StartHostIn(GetParam(), Folder());
  std::vector<std::unique_ptr<PtyLine>> lines;
  for (int com = 1; com <= KitPorts; ++com) {
    lines.push_back(std::make_unique<PtyLine>());
    SharedPrefix().PointPort(com, lines.back()->Device());
  }
  for (const auto& d : KitDrivers()) {
    SCOPED_TRACE(std::string(GetParam().name) + "/" + d.file);
    DriverModule m(*host, d.file);
    EXPECT_EQ(m.Call("titre"), TextAnswer(d.titre));
    EXPECT_EQ(m.Call("detail"), TextAnswer(d.detail));
    if (d.com == 0) {  // finds its port: FindingDriver's tests read through it
      m.Free();
      continue;
    }
    PtyLine& line = *lines[d.com - 1];

    const bool thermometer = d.pattern->device == Device::Thermometer;
    const DeviceModel model = thermometer ? ThermometerExampleModel() : LightMeterExampleModel();
    line.Send(thermometer ? ThermometerExampleFrame : LightMeterExampleFrame);
    EXPECT_EQ(m.Call("ead", {Int(0)}), DoubleAnswer(model.values[0])) << "after a frame on COM" << d.com;
    EXPECT_EQ(line.Queued(), 0u) << "the frame was not read from COM" << d.com;
    EXPECT_EQ(m.Call("nead", {Int(0)}), TextAnswer(model.names[0]));
    m.Free();  // closes the port, for the next deliverable on it
  }
}

INSTANTIATE_TEST_SUITE_P(Kit, KitFolders, testing::ValuesIn(Folders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wine_tests
