/*
 * Reads and writes each file's cursor place in EDVXR.OVR. Names are kept and matched by their
 * first 13 characters only, so two names that agree that far share one record. LookUpPosition
 * reads the whole file and hands the bytes to FindPosition. A found record gives its index and a
 * missing one gives the record count. SavePosition then writes at that index, overwriting the
 * record or appending a new one. A file that cannot be read or parsed is deleted and treated as
 * empty.
 */
#include "editor/position.h"

#include <string>

#include "pc/bytes.h"
#include "pc/dos.h"

namespace edvxr {
namespace dos = pc::dos;

namespace {

std::string_view RecordName(std::string_view name) { return name.substr(0, kPositionNameChars); }

}  // namespace

std::array<uint8_t, kPositionRecordBytes> EncodePosition(const Position& position,
                                                         std::string_view name) {
  // Zero-filled, so the bytes after a short name stay 0.
  std::array<uint8_t, kPositionRecordBytes> record{};
  pc::PutU16(&record[0], position.column);
  pc::PutU16(&record[2], position.line);
  pc::PutU16(&record[4], position.top);
  pc::PutU16(&record[6], position.scroll);
  std::string_view stored = RecordName(name);
  record[8] = static_cast<uint8_t>(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) record[9 + i] = static_cast<uint8_t>(stored[i]);
  return record;
}

PositionLookUp FindPosition(const std::vector<uint8_t>& bytes, std::string_view name) {
  PositionLookUp result;
  if (bytes.size() > kPositionFileLimit) {
    result.damaged = true;
    return result;
  }
  std::string_view wanted = RecordName(name);
  size_t count = 0;
  for (size_t at = 0; at < bytes.size(); at += kPositionRecordBytes, ++count) {
    // A trailing piece shorter than a record marks the file damaged: 30 bytes is one record and 8
    // stray bytes.
    if (bytes.size() - at < kPositionRecordBytes) {
      result.damaged = true;
      return result;
    }
    pc::ByteReader r(bytes.data() + at, kPositionRecordBytes);
    Position p;
    p.column = r.U16();
    p.line = r.U16();
    p.top = r.U16();
    p.scroll = r.U16();
    uint8_t length = r.U8();
    // A length byte over 13 cannot come from EncodePosition, so it is taken as damage.
    if (length > kPositionNameChars) {
      result.damaged = true;
      return result;
    }
    std::string stored(length, '\0');
    r.Bytes(stored.data(), length);
    // Exact byte comparison, so case differences make different records.
    if (stored == wanted) {
      result.position = p;
      result.index = static_cast<uint32_t>(count);
      return result;
    }
  }
  // With no match the index is the count, so a save writes just after the last record.
  result.index = static_cast<uint32_t>(count);
  return result;
}

PositionLookUp LookUpPosition(std::string_view name) {
  dos::File file;
  // A file that cannot be opened gives the default place and index 0.
  if (dos::Open(kPositionFile, dos::Access::kRead, &file) != dos::kOk) return {};
  int64_t size = 0;
  std::vector<uint8_t> bytes;
  bool readable = file.Size(&size) == dos::kOk && size >= 0;
  if (readable && static_cast<uint64_t>(size) <= kPositionFileLimit) {
    bytes.resize(static_cast<size_t>(size));
    readable = file.ReadExact(bytes.data(), bytes.size()) == dos::kOk;
  } else {
    readable = false;
  }
  file.Close();
  PositionLookUp found;
  if (readable) found = FindPosition(bytes, name);
  // Once the file is deleted, the defaults and index 0 let the next save create a fresh file
  // holding only this record.
  if (!readable || found.damaged) {
    dos::Delete(kPositionFile);
    return {};
  }
  return found;
}

int SavePosition(const Position& position, std::string_view name, uint32_t index) {
  dos::File file;
  int err = dos::Open(kPositionFile, dos::Access::kUpdate, &file);
  // Only a missing file is created; any other opening error is returned as it is.
  if (err == dos::kFileNotFound) err = dos::Create(kPositionFile, &file);
  if (err != dos::kOk) return err;
  std::array<uint8_t, kPositionRecordBytes> record = EncodePosition(position, name);
  // Each record is 22 bytes, so index 3 starts at byte 66.
  err = file.Seek(static_cast<int64_t>(index) * kPositionRecordBytes);
  if (err == dos::kOk) err = file.Write(record.data(), record.size());
  int closed = file.Close();
  // A write or seek error is reported in preference to a close error.
  return err != dos::kOk ? err : closed;
}

}  // namespace edvxr
