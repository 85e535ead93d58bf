#pragma once

#include <string>

// Paths of the game's own files: the save folder and the program folder. Tests point them at
// temporary folders; otherwise the shell's builders decide.
void SetSaveFolderOverride(const char* folder);   // nullptr: the user's save folder
void SetModuleFolderOverride(const char* folder); // nullptr: beside the program

// Empty when the folder cannot be had.
std::string MakeGameSavePath(const char* name);
std::string MakeGameModulePath(const char* name);
