// Path joining and folder creation and removal shared by the installation code.
#pragma once

#include <string>

// The folder joined with the name with exactly one separator between them. Empty when
// the result would not fit in MAX_PATH characters (with its terminator): the callers
// refuse such a path instead of cutting it.
std::wstring AppendPath(const std::wstring& folder, const std::wstring& name);

// Creates every prefix of `path` that ends just before a separator, then the whole
// path unless it ends with one. False for paths longer than MAX_PATH characters or
// when a folder cannot be made; existing folders are not an error.
bool CreateDirectories(const std::wstring& path);

// CreateDirectories of the text before the last separator.
bool CreateParentDirectories(const std::wstring& filePath);

// Deletes every file of the folder, recursing into subfolders, then the folder.
// False when the folder cannot be listed.
bool DeleteFolderTree(const std::wstring& folder);
