// norvik_seed: writes the delivered data into a data root that has none yet.
//
//   norvik_seed [--data <sources folder>] [--root <data root>] [--program-dir <folder>]
//
// Without --root the data root is found as the program finds it, with the ini
// file beside the program in --program-dir (default: this tool's folder).
// A root that already holds SysData is left alone.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "seed/seed_writer.h"
#include "shell/data_root.h"

namespace {

int Usage() {
  std::cerr << "usage: norvik_seed [--data <sources folder>] [--root <data root>] [--program-dir <folder>]\n";
  return 2;
}

std::string OwnFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = NORVIK_DATA_DIR;
  std::string root;
  std::string programDir = OwnFolder();
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 == argc) return Usage();
    const std::string value = argv[++i];
    if (option == "--data") data = value;
    else if (option == "--root") root = value;
    else if (option == "--program-dir") programDir = value;
    else return Usage();
  }
  if (root.empty()) root = norvik::ufDataRoot(norvik::TDataRootPlaces::FromEnvironment(programDir));

  try {
    const norvik::seed::TDataSources sources = norvik::seed::ReadDataSources(data);
    if (norvik::seed::SeedDataRoot(sources, root) == norvik::seed::TSeedOutcome::AlreadySeeded) {
      std::cout << "The data root " << root << " is already seeded.\n";
    } else {
      std::cout << "Seeded the data root " << root << ".\n";
    }
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "norvik_seed: " << error.what() << "\n";
    return 1;
  }
}
