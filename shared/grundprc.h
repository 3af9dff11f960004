// Paths, copying files, opening text files. The level separator is "/".
#pragma once

#include <cstdint>
#include <string>

#include "shared/platform/filecopy.h"

std::string ProgramDir();
std::string ProgramFileName();
// The settings file: ProgramDir followed by the program file's name with the extension
// "ini", or the user's settings folder for an installed program (ProgramDataLocation).
std::string IniFileName();
// The handbook page: beside the program when it lies there (a program run from its own
// folder), else in the documentation folder of the installed program; the path beside
// the program when neither exists.
std::string HandbookFileName();
// The name with its extension replaced, or with "." and the extension appended.
std::string ChangeExtension(const std::string& name, const std::string& extension);
std::string PathPart(const std::string& path);
std::string NamePart(const std::string& path);
// Appends "/" (the separator here) unless the path is empty or ends with one.
std::string AddBackslash(const std::string& path);
std::string RemoveBackslash(const std::string& path);
// Up to, not including, the last "/" ("/a/b/" gives "/a/b"); empty without one.
std::string CutLastLevel(const std::string& path);
// After the last "/" ("/a/b/" and "/" give nothing); the whole text without one.
std::string LastLevel(const std::string& path);
// In upper case, after the last "." of the name that is not its last character
// ("a.b." gives "B."); empty when there is none. At most 255 characters.
std::string UpperExtension(const std::string& path);

// Copies the file into the target (a target ending in "/" keeps the source's name).
// targetRoot is the target the user entered: the target lies below it, and only the
// path up to and including it may pass links; it and every missing level below it are
// made (filecopy.h). A target outside its root gives 267. The result's code is the
// copy's code and its side the side that failed. Sets ErrorFileName as the error texts
// expect: the file that failed and a blank (the full target, or the source when
// reading it failed), emptied on success, left as it was after 267.
// sourceDirectoryFd: the open directory that holds the source, which is then reached by
// its name from there without following a link; -1: the path as given.
platform::CopyResult CopyOneFile(const std::string& source, const std::string& target,
                                 bool overwrite, bool clearReadOnly, const std::string& targetRoot,
                                 int sourceDirectoryFd = -1);
// Narrows the existing folder below targetRoot to the bits for group and others of its
// source folder (open at sourceFolderFd), never widening it
// (NarrowDirectoryBelowRoot, targetdirectory.h). 0 or an error code; 267 for a folder
// outside its root.
int32_t NarrowTargetFolder(const std::string& folder, const std::string& targetRoot,
                           int sourceFolderFd);
// Shows the file: one the desktop could run (batch file, shell script, desktop entry,
// execute permission) in the text editor, rich text in the word processor, any other
// with its own program, else in the editor; a box tells when neither could open it.
void OpenTextFile(const std::string& path);
// The file in the desktop's text editor; with the file's own program when no editor is
// installed. A box tells when neither could open it, naming the file.
void OpenInTextEditor(const std::string& path);
