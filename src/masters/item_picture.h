#pragma once

// The picture of an item: a file in the company folder named by the item's
// key and the picture's extension ("10001.png"). A loaded picture is copied
// under a fresh temporary name first, so that nothing of another item (or
// the item's own saved picture) is touched before the item is saved; Save
// renames the copy to the item's name, Cancel deletes it. Pictures are PNG,
// JPEG, BMP or ICO; a stored name of another kind shows no picture and stays.

#include <string>
#include <string_view>

namespace norvik {

// The lower-case extension a picture is stored under ("png", "jpg", "bmp",
// "ico"; ".jpeg" becomes "jpg"), or empty when the file is of no such kind.
std::string ufPictureExtension(std::string_view FileName);

class TItemPicture {
 public:
  explicit TItemPicture(std::string Folder = {}) : folder_(std::move(Folder)) {}
  ~TItemPicture();
  TItemPicture(const TItemPicture&) = delete;
  TItemPicture& operator=(const TItemPicture&) = delete;

  void SetFolder(std::string Folder) { folder_ = std::move(Folder); }
  const std::string& Folder() const { return folder_; }

  // Starts on another record: a pending copy is dropped.
  void Reset(std::string_view ShownName);

  // Copies Source under a temporary name; returns the IMG_NAME to store
  // (InventId + "." + extension), or empty when the file is no picture or
  // cannot be copied (Error says why).
  std::string Load(const std::string& Source, std::string_view InventId, std::string& Error);
  // The picture is to go at the next save.
  void MarkDeleted();

  // After the item was saved with ImgName: a loaded copy gets its name (the
  // item's earlier file of another extension goes), a deleted picture's file
  // goes. False (Error set) when a file could not be moved.
  bool Commit(std::string_view ImgName, std::string& Error);
  // Drops a loaded copy; the stored picture stays.
  void Cancel();
  // Removes the item's file ImgName (the item was deleted).
  void RemoveFile(std::string_view ImgName);

  // The file to show: the loaded copy while one is pending, else ImgName in
  // the folder when it exists and is of a known kind; empty otherwise.
  std::string ShownFile(std::string_view ImgName) const;
  bool Pending() const { return !temporary_.empty(); }
  bool Deleted() const { return deleted_; }

 private:
  std::string PathOf(std::string_view Name) const;

  std::string folder_;
  std::string shown_;      // the stored name when the record was shown
  std::string temporary_;  // the loaded copy, a full path
  bool deleted_ = false;
};

}  // namespace norvik
