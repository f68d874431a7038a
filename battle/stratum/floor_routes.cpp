// Routes over the floor's exit graph: the room exits joined by corridors and across rooms,
// with the start and goal tiles joined in for each query.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "battle/stratum/floor_structure.h"

namespace velkor::stratum {

namespace {

constexpr std::int32_t kUnreached = 16777215;

using graph_t = std::map<grid_no, std::map<grid_no, exit_link_t>>;

void add_edge(graph_t& graph, grid_no from, grid_no to, std::int32_t cost) {
  std::map<grid_no, exit_link_t>& links = graph[from];
  const auto [at, inserted] = links.try_emplace(to, exit_link_t{cost, nullptr});
  // A plain link replaces a dearer one, and one with a cell list whatever its cost: 9 replaces 5
  // if the 5 has cells.
  if (!inserted && (cost < at->second.cost || at->second.cells)) at->second = {cost, nullptr};
}

void join(graph_t& graph, grid_no a, grid_no b) {
  const battle::grid_point_t pa = battle::from_grid_no(a);
  const battle::grid_point_t pb = battle::from_grid_no(b);
  // Distance by axes, at least 1: (2, 3) to (5, 7) costs 3 + 4 = 7, a tile to itself 1.
  const std::int32_t cost = std::max(1, std::abs(pa.x - pb.x) + std::abs(pa.z - pb.z));
  add_edge(graph, a, b, cost);
  add_edge(graph, b, a, cost);
}

bool contains(const std::vector<grid_no>& sorted, grid_no n) { return std::binary_search(sorted.begin(), sorted.end(), n); }

}  // namespace

// Returns start, the exits on the way and goal, or an empty list when goal cannot be reached. Two
// tiles of one room give a direct pair, without looking at blocked.
std::vector<grid_no> floor_structure_t::find_route(grid_no start, grid_no goal, const std::vector<grid_no>& blocked) const {
  auto room_of = [this](grid_no n) -> std::optional<std::int32_t> {
    if (n < 0 || static_cast<std::uint32_t>(n) >= cell_count) return std::nullopt;
    const std::int32_t room = rogue_map->tiles[static_cast<std::size_t>(n)].room;
    if (room < 1) return std::nullopt;
    return room - 1;
  };
  const std::optional<std::int32_t> start_room = room_of(start);
  if (start_room && start_room == room_of(goal)) return {start, goal};

  // A copy, because the cuts and joins below hold for this query only.
  graph_t graph = exit_links;
  for (grid_no b : blocked) {
    for (auto node = graph.begin(); node != graph.end();) {
      std::map<grid_no, exit_link_t>& links = node->second;
      bool lost = false;
      for (auto link = links.begin(); link != links.end();) {
        // Only links with a cell list can be cut; the list has to be sorted.
        if (link->second.cells && contains(*link->second.cells, b)) {
          link = links.erase(link);
          lost = true;
        } else {
          ++link;
        }
      }
      // An exit that loses its last link leaves the graph, so if it is the start or goal, the loop
      // below joins it in anew.
      node = lost && links.empty() ? graph.erase(node) : std::next(node);
    }
  }

  for (grid_no t : {start, goal}) {
    if (graph.count(t)) continue;
    if (const std::optional<std::int32_t> room = room_of(t)) {
      for (const auto& [key, link] : corridors) {
        if (link.room_b < 0 || link.room_a == link.room_b) continue;
        if (link.room_a == *room) join(graph, t, link.exit_a);
        if (link.room_b == *room) join(graph, t, link.exit_b);
      }
    } else {
      for (const auto& [key, link] : corridors) {
        if (link.room_b < 0 || !contains(link.cells, t)) continue;
        join(graph, t, link.exit_a);
        join(graph, t, link.exit_b);
      }
    }
  }

  // Depth-first relaxation from the goal, neighbours by ascending grid number, on an explicit stack.
  std::map<grid_no, std::int32_t> distance;
  // The search runs outward from the goal, so each entry names the next tile towards it and the
  // route reads from the start without reversing.
  std::map<grid_no, grid_no> previous;
  auto distance_of = [&distance](grid_no n) {
    const auto at = distance.find(n);
    return at == distance.end() ? kUnreached : at->second;
  };
  struct frame_t {
    grid_no node;
    std::map<grid_no, exit_link_t>::const_iterator next;
    std::map<grid_no, exit_link_t>::const_iterator end;
  };
  std::vector<frame_t> stack;
  auto enter = [&graph, &stack](grid_no node) {
    const auto at = graph.find(node);
    if (at != graph.end()) stack.push_back({node, at->second.begin(), at->second.end()});
  };
  distance[goal] = 0;
  enter(goal);
  while (!stack.empty()) {
    frame_t& frame = stack.back();
    if (frame.next == frame.end) {
      stack.pop_back();
      continue;
    }
    // Copied because enter may grow the stack and leave the frame reference dangling; the iterator
    // is advanced before that for the same reason.
    const grid_no node = frame.node;
    const auto [neighbour, link] = *frame.next++;
    const std::int32_t through = distance_of(node) + link.cost;
    if (distance_of(neighbour) > through) {
      distance[neighbour] = through;
      previous[neighbour] = node;
      // Entered again on each improvement, so tiles beyond it are lowered too.
      enter(neighbour);
    }
  }

  std::vector<grid_no> route{start};
  // The length bound ends the walk even if the entries formed a loop. An unreached start has no
  // entry, and the route then fails the test below.
  for (auto at = previous.find(start); at != previous.end() && route.size() <= previous.size(); at = previous.find(at->second))
    route.push_back(at->second);
  if (route.back() != goal) return {};
  return route;
}

}  // namespace velkor::stratum
