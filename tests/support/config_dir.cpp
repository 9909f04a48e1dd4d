// Temporary configuration folders for tests.
#include "support/config_dir.h"

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <process.h>
// The process id in the folder name keeps test processes that run at the same time apart.
#define CORVANTO_GETPID _getpid
#else
#include <sys/stat.h>
#include <unistd.h>

#define CORVANTO_GETPID getpid
#endif

namespace corvanto {

namespace fs = std::filesystem;

namespace testing_support {
namespace {

fs::path fromUtf8(std::string_view s) {
  // Building the path from char8_t makes std::filesystem decode the bytes as UTF-8 rather than in
  // the platform's narrow encoding.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(s.data()), s.size()));
}

std::string toUtf8(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

// Shared by every ConfigDir in the process; atomic so that constructions on different threads
// never draw the same number.
std::atomic<int> counter{0};

} // namespace

ConfigDir::ConfigDir() {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  for (;;) {
    const fs::path candidate = base / ("corvanto-test-" + std::to_string(CORVANTO_GETPID()) + "-" +
                                       std::to_string(counter.fetch_add(1)));
    // create_directory returns false without an error when the name already exists, so the loop
    // tries the next number; any real error throws.
    if (fs::create_directory(candidate, ec)) {
      root_ = candidate;
      return;
    }
    if (ec) throw std::runtime_error("cannot create test folder: " + ec.message());
  }
}

ConfigDir::~ConfigDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing if removal fails.
  fs::remove_all(root_, ec);
}

std::string ConfigDir::root() const {
  return toUtf8(root_);
}

std::string ConfigDir::path(std::string_view rel) const {
  // make_preferred turns each '/' of rel into the platform's separator, so the result suits code
  // that takes native path text.
  return toUtf8((root_ / fromUtf8(rel)).make_preferred());
}

ConfigDir& ConfigDir::put(std::string_view rel, std::string_view bytes) {
  const fs::path p = root_ / fromUtf8(rel);
  fs::create_directories(p.parent_path());
  // Binary mode writes the bytes unchanged, with no newline translation.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file " + std::string(rel));
  return *this;
}

ConfigDir& ConfigDir::putSized(std::string_view rel, std::uintmax_t size) {
  const fs::path p = root_ / fromUtf8(rel);
  fs::create_directories(p.parent_path());
  {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create test file " + std::string(rel));
  }
  // The stream was closed at the end of the block above, so the file is resized only after it is
  // created and no longer held open.
  fs::resize_file(p, size); // sparse where the file system allows it
  return *this;
}

ConfigDir& ConfigDir::mkdirs(std::string_view rel) {
  fs::create_directories(root_ / fromUtf8(rel));
  return *this;
}

bool ConfigDir::putLink(std::string_view rel, std::string_view target) {
  const fs::path p = root_ / fromUtf8(rel);
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  // Through the error_code overload a refused link becomes a false return instead of an exception,
  // letting the caller skip the test.
  fs::create_symlink(fromUtf8(target), p, ec);
  return !ec;
}

bool ConfigDir::putFifo(std::string_view rel) {
#ifdef _WIN32
  (void)rel;
  return false;
#else
  const fs::path p = root_ / fromUtf8(rel);
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  return mkfifo(p.c_str(), 0600) == 0;
#endif
}

ConfigDir& ConfigDir::putStorage(std::string_view key, std::string_view dataJson) {
  std::string text = "{\n  \"version\": 1,\n  \"minor_version\": 1,\n  \"key\": \"";
  text.append(key).append("\",\n  \"data\": ").append(dataJson).append("\n}\n");
  return put(".storage/" + std::string(key), text);
}

ConfigDir& ConfigDir::minimalConfig() {
  put("configuration.yaml", "homeassistant:\n  name: Casa\n");
  return mkdirs(".storage");
}

std::string ConfigDir::listing() const {
  // A set sorts the lines and drops duplicates, so the listing does not depend on directory order.
  std::set<std::string> lines;
  std::error_code ec;
  // The walk stops at the first error rather than throwing, so the listing may be partial.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // generic_u8string joins with '/' on every platform, matching the expected relative paths.
    const std::u8string u = fs::relative(it->path(), root_, ec).generic_u8string();
    std::string rel(reinterpret_cast<const char*>(u.data()), u.size());
    if (it->is_regular_file(ec))
      rel += " " + std::to_string(it->file_size(ec));
    else if (it->is_directory(ec))
      rel += "/";
    lines.insert(rel);
  }
  std::ostringstream os;
  for (const auto& l : lines)
    os << l << '\n';
  return os.str();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(fromUtf8(path), std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

void CopyAsBackedUp(const std::string& from, const fs::path& to) {
  fs::copy(fromUtf8(from), to, fs::copy_options::recursive);
  std::vector<fs::path> left;
  // Matches are collected first and removed afterwards, because removing entries during the walk
  // would break the iterator.
  for (const auto& e : fs::recursive_directory_iterator(to)) {
    const std::string name = toUtf8(e.path().filename());
    // The prefix test also catches rotated logs such as home-assistant.log.1, which do not end in
    // ".log".
    if (name == "__pycache__" || name.ends_with(".log") || name.starts_with("home-assistant.log"))
      left.push_back(e.path());
  }
  for (const fs::path& p : left)
    fs::remove_all(p);
}

} // namespace testing_support

} // namespace corvanto
