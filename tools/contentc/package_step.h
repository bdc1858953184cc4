#pragma once
// The package step: content packages of every kind from the readable sources, and the resource
// list of everything in the content output.
#include <filesystem>
#include <ostream>

namespace contentc {

// Writes below `out`: res/ui/*.ui, res/models/*.model, res/effects/*.effect (node templates from
// <src>/ui, models, effects), res/spriteatlases/*.spriteatlas (drawn from
// <src>/spriteatlases/*.json and the SVG files of <src>/spriteatlases/<atlas>/), res/sounds/*.sound (generated from <src>/sounds/*.json), then
// res/fileinfo.xml listing every file below `out` with version `version` (or the one
// <src>/versions.json gives the path). Returns 0, or 1 with the reason on `err`.
int RunPackageStep(const std::filesystem::path& src, const std::filesystem::path& out, int version,
                   std::ostream& err);

// The contact sheets: <out>/<atlas>.png for every atlas of <src>/spriteatlases, each sprite at its
// shown size with its name below it. Returns 0, or 1 with the reason on `err`.
int RunSheetStep(const std::filesystem::path& src, const std::filesystem::path& out, std::ostream& err);

// Only the resource list of what is below `out`.
int RunFileInfoStep(const std::filesystem::path& src, const std::filesystem::path& out, int version,
                    std::ostream& err);

}  // namespace contentc
