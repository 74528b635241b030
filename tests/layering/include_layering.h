#pragma once
// Checks the #include edges between the folders of a source tree against a
// layer file (src/layers.txt): one layer a line, top first, `#` comments.
//
// A file's folder is the first part of its path under the root, or the first
// two for platform/ (platform/engine). An include names a folder when its
// path starts with a folder of the tree; other includes (system and library
// headers, a header beside the file) are not edges. Allowed: an edge down to
// a lower layer, and edges between folders of one layer that form no cycle.
// Reported: an edge upward, a cycle in a layer, a folder with sources that
// the layer file does not name, a folder named twice.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace layering {

struct Layers {
  std::map<std::string, int> layerOf;  // folder -> layer, 0 the top
  std::vector<std::string> problems;   // of the file itself
};

inline Layers ReadLayers(std::istream& in) {
  Layers out;
  std::string line;
  int layer = 0;
  while (std::getline(in, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string folder;
    bool any = false;
    while (words >> folder) {
      any = true;
      if (!out.layerOf.emplace(folder, layer).second) out.problems.push_back("folder named twice: " + folder);
    }
    if (any) ++layer;
  }
  return out;
}

// The folder a path under the root belongs to ("" for a file at the root).
inline std::string FolderOf(const std::string& relative) {
  const size_t first = relative.find('/');
  if (first == std::string::npos) return {};
  std::string top = relative.substr(0, first);
  if (top != "platform") return top;
  const size_t second = relative.find('/', first + 1);
  return second == std::string::npos ? std::string{} : relative.substr(0, second);
}

// Every folder with sources, whether or not it includes anything.
inline bool IsSource(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".cc";
}

inline std::set<std::string> SourceFolders(const std::filesystem::path& root) {
  std::set<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
    std::string folder = FolderOf(std::filesystem::relative(entry.path(), root).generic_string());
    if (!folder.empty()) out.insert(folder);
  }
  return out;
}

// The path of an #include line ("a/b.h" or <a/b.h>), or "" for other lines.
inline std::string IncludedPath(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return {};
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return {};
  const size_t end = line.find(line[i] == '"' ? '"' : '>', i + 1);
  return end == std::string::npos ? std::string{} : line.substr(i + 1, end - i - 1);
}

struct Edge {
  std::string from, to;
  std::string where;  // "level/player_handler_vx.cpp:9"
};

// Every include from one folder of the tree to another, in path order.
inline std::vector<Edge> CollectEdges(const std::filesystem::path& root) {
  namespace fsys = std::filesystem;
  std::vector<fsys::path> files;
  for (const auto& entry : fsys::recursive_directory_iterator(root))
    if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  const std::set<std::string> folders = SourceFolders(root);
  std::vector<Edge> edges;
  for (const fsys::path& f : files) {
    const std::string relative = fsys::relative(f, root).generic_string();
    const std::string from = FolderOf(relative);
    std::ifstream in(f);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      const std::string included = IncludedPath(line);
      if (included.empty()) continue;
      const std::string to = FolderOf(included);
      if (to.empty() || to == from || !folders.count(to)) continue;
      edges.push_back({from, to, relative + ":" + std::to_string(number)});
    }
  }
  return edges;
}

// What breaks the layering, one line each; empty when the tree keeps it.
inline std::vector<std::string> Check(const Layers& layers, const std::set<std::string>& folders,
                                      const std::vector<Edge>& edges) {
  std::vector<std::string> problems = layers.problems;
  for (const std::string& folder : folders)
    if (!layers.layerOf.count(folder)) problems.push_back("folder not in the layer file: " + folder);

  // Edges within a layer, with one place that makes each.
  std::map<std::string, std::map<std::string, std::string>> sideways;
  for (const Edge& e : edges) {
    auto from = layers.layerOf.find(e.from);
    auto to = layers.layerOf.find(e.to);
    if (from == layers.layerOf.end() || to == layers.layerOf.end()) continue;
    if (to->second < from->second) {
      problems.push_back("upward include: " + e.where + " (" + e.from + " -> " + e.to + ")");
    } else if (to->second == from->second) {
      sideways[e.from].emplace(e.to, e.where);
    }
  }

  // A depth-first search over the sideways edges; each cycle found is told
  // once, by the edges that close it.
  enum class Mark { None, Open, Done };
  std::map<std::string, Mark> mark;
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    mark[folder] = Mark::Open;
    path.push_back(folder);
    for (const auto& [next, where] : sideways[folder]) {
      if (mark[next] == Mark::Open) {
        std::string cycle;
        auto start = std::find(path.begin(), path.end(), next);
        for (auto it = start; it != path.end(); ++it) {
          const std::string& to = (it + 1 == path.end()) ? next : *(it + 1);
          cycle += (cycle.empty() ? "" : ", ") + sideways[*it][to] + " (" + *it + " -> " + to + ")";
        }
        problems.push_back("include cycle: " + cycle);
      } else if (mark[next] == Mark::None) {
        visit(next);
      }
    }
    path.pop_back();
    mark[folder] = Mark::Done;
  };
  for (const auto& [folder, _] : sideways)
    if (mark[folder] == Mark::None) visit(folder);
  return problems;
}

inline std::vector<std::string> CheckTree(const std::filesystem::path& root, const std::filesystem::path& layerFile) {
  std::ifstream in(layerFile);
  if (!in) return {"cannot read the layer file " + layerFile.string()};
  return Check(ReadLayers(in), SourceFolders(root), CollectEdges(root));
}

}  // namespace layering
