#include "staged_file.h"

#include "pc/cp850.h"

namespace converters {
namespace {

std::string DirectoryPart(std::string_view name) {
  size_t cut = name.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? std::string_view{} : name.substr(0, cut + 1));
}

}  // namespace

int StagedFile::Create(std::string_view target) {
  Abandon();
  uint8_t attributes = 0;
  std::string dir = DirectoryPart(target);
  target_ = std::string(target);
  if (pc::dos::GetAttributes(target, &attributes) == pc::dos::kOk) {
    if (attributes & (pc::dos::kReadOnly | pc::dos::kDirectory)) return pc::dos::kAccessDenied;
    // The replacement keeps the name the old file had on disk, letter case
    // included, rather than the spelling typed for it.
    std::string path;
    if (pc::dos::Resolve(target, true, &path) == pc::dos::kOk) {
      std::string on_disk;
      pc::cp850::FromUtf8(path.substr(path.rfind('/') + 1), &on_disk);
      target_ = dir + on_disk;
    }
  }
  // A scratch name that names no existing file, so nothing of the author's
  // (the input included) is ever truncated.
  for (char digit = '0'; digit <= '9'; ++digit) {
    std::string scratch = dir + "VXR$" + digit + ".$$$";
    if (pc::dos::FileExists(scratch)) continue;
    int err = pc::dos::Create(scratch, &file_);
    if (err != pc::dos::kOk) return err;
    scratch_ = scratch;
    return pc::dos::kOk;
  }
  return pc::dos::kAccessDenied;
}

int StagedFile::Commit() {
  if (scratch_.empty()) return pc::dos::kFileNotOpen;
  int err = file_.Close();
  if (err == pc::dos::kOk && pc::dos::FileExists(target_)) err = pc::dos::Delete(target_);
  if (err == pc::dos::kOk) err = pc::dos::Rename(scratch_, target_);
  if (err != pc::dos::kOk) {
    Abandon();
    return err;
  }
  scratch_.clear();
  return pc::dos::kOk;
}

void StagedFile::Abandon() {
  if (scratch_.empty()) return;
  if (file_.is_open()) file_.Close();
  pc::dos::Delete(scratch_);
  scratch_.clear();
}

}  // namespace converters
