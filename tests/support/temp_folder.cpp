#include "support/temp_folder.h"

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace zav::testing {

namespace {

// Lower case only: the dispatcher lowers the case of a command line, so a
// path typed into it must survive that.
std::string RandomName(std::mt19937& random) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string name = "zav-test-";
  for (int i = 0; i < 10; ++i) name += kLetters[pick(random)];
  return name;
}

}  // namespace

TempFolder::TempFolder() {
  std::mt19937 random(std::random_device{}());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // create_directory is false for a name that exists, so a folder is never shared.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / RandomName(random);
    if (std::filesystem::create_directory(candidate)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all);
      root_ = candidate;
      return;
    }
  }
  throw std::system_error(std::make_error_code(std::errc::file_exists),
                          "no fresh folder in " + base.string());
}

TempFolder::~TempFolder() {
  std::error_code ignored;  // a failed removal must not end the test program
  std::filesystem::remove_all(root_, ignored);
}

std::string TempFolder::PathOf(const std::string& name) const {
  return (root_ / name).string();
}

std::string TempFolder::Write(const std::string& name, const std::string& content) const {
  const std::string path = PathOf(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string TempFolder::Read(const std::string& name) const {
  return ReadWholeFile(root_ / name);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace zav::testing
