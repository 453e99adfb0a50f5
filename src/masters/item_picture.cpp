/*
 * Keeps the picture files of a folder in step with the record that names them. Load puts a chosen
 * file beside the stored ones under a temporary name, Commit renames it once the record is saved,
 * and Cancel, Reset or destruction deletes it. The object holds at most one pending copy and a
 * delete mark that touches no file until Commit. ShownFile picks the file to display from that
 * same state.
 */
#include "masters/item_picture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/conversions.h"

namespace norvik {

namespace fs = std::filesystem;

// The name alone decides; the contents are not read. "Photo.JPEG" gives ".jpeg" and so "jpg",
// while "notes.txt" or a name without an extension gives an empty string.
std::string ufPictureExtension(std::string_view FileName) {
  const std::string ext = LowerCase(fs::path(std::string(FileName)).extension().string());
  if (ext == ".png" || ext == ".jpg" || ext == ".bmp" || ext == ".ico") return ext.substr(1);
  if (ext == ".jpeg") return "jpg";
  return "";
}

TItemPicture::~TItemPicture() { Cancel(); }

std::string TItemPicture::PathOf(std::string_view Name) const {
  return (fs::path(folder_) / std::string(Name)).string();
}

void TItemPicture::Reset(std::string_view ShownName) {
  Cancel();
  shown_ = ShownName;
  deleted_ = false;
}

std::string TItemPicture::Load(const std::string& Source, std::string_view InventId, std::string& Error) {
  const std::string ext = ufPictureExtension(Source);
  if (ext.empty()) {
    Error = "The picture must be a PNG, JPEG, BMP or ICO file.";
    return "";
  }
  std::error_code ec;
  if (!fs::is_regular_file(Source, ec)) {
    Error = "Picture file not found.";
    return "";
  }
  // A name no other file has: made exclusively, then filled.
  std::string pattern = PathOf(".picture-XXXXXX");
  // mkstemp writes the final name over the six X's, so it needs a writable buffer that ends in a
  // NUL.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    Error = "Could not copy the picture into the company folder.";
    return "";
  }
  ::close(fd);
  const std::string copy(name.data());
  // Overwriting is required here because mkstemp has already created the empty target.
  fs::copy_file(Source, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    fs::remove(copy, ec);
    Error = "Could not copy the picture into the company folder.";
    return "";
  }
  // An earlier pending copy goes only now, so a load that fails leaves it pending.
  Cancel();
  temporary_ = copy;
  deleted_ = false;
  return std::string(InventId) + "." + ext;
}

void TItemPicture::MarkDeleted() {
  Cancel();
  deleted_ = true;
}

bool TItemPicture::Commit(std::string_view ImgName, std::string& Error) {
  std::error_code ec;
  if (!temporary_.empty() && !ImgName.empty()) {
    const std::string target = PathOf(ImgName);
    fs::rename(temporary_, target, ec);
    if (ec) {
      // Another file system: copy, then drop the copy.
      fs::copy_file(temporary_, target, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        Error = "Could not store the picture: " + ec.message();
        return false;
      }
      fs::remove(temporary_, ec);
    }
    temporary_.clear();
    // When "10001.jpg" replaces "10001.png" the old file has to go. With an unchanged name the
    // comparison keeps the file just written from being deleted.
    if (!shown_.empty() && !SameText(shown_, ImgName)) fs::remove(PathOf(shown_), ec);
  } else if (deleted_ && ImgName.empty() && !shown_.empty()) {
    fs::remove(PathOf(shown_), ec);
  }
  shown_ = ImgName;
  deleted_ = false;
  return true;
}

void TItemPicture::Cancel() {
  if (temporary_.empty()) return;
  std::error_code ec;
  fs::remove(temporary_, ec);
  temporary_.clear();
}

void TItemPicture::RemoveFile(std::string_view ImgName) {
  Cancel();
  if (ImgName.empty()) return;
  std::error_code ec;
  fs::remove(PathOf(ImgName), ec);
  shown_.clear();
}

std::string TItemPicture::ShownFile(std::string_view ImgName) const {
  // A pending copy wins over the stored name, whose file does not exist or is still the old one
  // until Commit.
  if (!temporary_.empty()) return temporary_;
  if (deleted_ || ImgName.empty() || ufPictureExtension(ImgName).empty()) return "";
  std::error_code ec;
  const std::string path = PathOf(ImgName);
  return fs::is_regular_file(path, ec) ? path : "";
}

}  // namespace norvik
