#include "staged_file.h"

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
  if (pc::dos::GetAttributes(target, &attributes) == pc::dos::kOk) {
    if (attributes & (pc::dos::kReadOnly | pc::dos::kDirectory)) return pc::dos::kAccessDenied;
  }
  // A scratch name that names no existing file, so nothing of the author's
  // (the input included) is ever truncated.
  std::string dir = DirectoryPart(target);
  for (char digit = '0'; digit <= '9'; ++digit) {
    std::string scratch = dir + "VXR$" + digit + ".$$$";
    if (pc::dos::FileExists(scratch)) continue;
    int err = pc::dos::Create(scratch, &file_);
    if (err != pc::dos::kOk) return err;
    target_ = std::string(target);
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
