// The platform's side of WriteNewFile (base/file_io.h): the output folder opened once, and the
// temporary file created, synced, named and removed relative to it. Nothing else creates a file,
// so that every output file is made the same way in one place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/file_io.h"

namespace corvanto {

// What a staged file holds between its steps. The portable steps (file_io.cpp) fill the names;
// the platform's calls below own the handles.
struct StagedFile::State {
  State() = default;
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  std::string Path;   // as asked for
  std::string Folder; // the folder part of Path ("." when it has none)
  std::string Name;   // the last element of Path: the file's own name
  std::string Temporary;
  FolderCheck Check;
  bool Published = false;
  std::intptr_t FolderHandle = -1; // directory descriptor or HANDLE; -1 when closed
  std::intptr_t FileHandle = -1;   // the file's descriptor or HANDLE; -1 when closed
  int InterruptSlot = -1;          // where the interrupt handler finds the temporary; -1: none
  ObjectIdentity FileIdentity;     // of the file created, for removing it only while it is ours
};

namespace output_platform {

// `path` split into its folder ("." when it names none) and its last element, by the platform's
// separators. The last element is empty when the path ends in a separator.
void splitPath(const std::string& path, std::string& folder, std::string& name);

// Opens `state.Folder` (links followed: what was opened is what the check judges).
Error openFolder(StagedFile::State& state);

// The identity of the opened folder, then of each folder above it, up to the root.
Result<std::vector<ObjectIdentity>> folderChain(const StagedFile::State& state);

// Nothing when nothing (no file, folder or link, never followed) is called `name` in the folder;
// ErrKind::Exists when something is, ErrKind::System when the folder cannot tell.
Error nameFree(const StagedFile::State& state, const std::string& name);

// Creates `state.Temporary` new in the folder, owner read and write only, open for writing, and
// makes it known to the interrupt handler. ErrKind::Exists when the name is taken.
Error createTemporary(StagedFile::State& state);

// Writes all of `data` after what was written so far.
Error writeTemporary(StagedFile::State& state, std::string_view data);

// Waits until the written bytes are on disk.
Error syncTemporary(StagedFile::State& state);

// Gives the temporary file its own name without replacing anything (ErrKind::Exists when the
// name is taken), then waits until the name is on disk. The interrupt handler no longer sees the
// file afterwards. On failure the temporary keeps its name.
Error nameTemporary(StagedFile::State& state);

// Removes the temporary file (a failure is ignored: the caller reports what went wrong before)
// and closes the file; the interrupt handler no longer sees it.
void dropTemporary(StagedFile::State& state);

// Removes the published file, when its name still holds this very file.
Error removePublished(StagedFile::State& state);

// Closes whatever is still open.
void closeAll(StagedFile::State& state);

} // namespace output_platform

} // namespace corvanto
