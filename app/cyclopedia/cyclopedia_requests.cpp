/*
 * Builds the cyclopedia's requests, each pairing a kind with the net query that belongs to it. The
 * pairs are fixed in the makers here, so a caller names what it wants and can't combine a kind
 * with the wrong query.
 */
#include "app/cyclopedia/cyclopedia_requests.hpp"

namespace kavra::app {

namespace {

// The query is taken by value and moved in. The two optional fields stay empty, so no request made
// here carries a map area.
CyclopediaRequest of(CyclopediaRequestKind kind, net::CyclopediaQuery query) {
  return CyclopediaRequest{static_cast<std::uint8_t>(kind), std::move(query), std::nullopt, std::nullopt};
}

}  // namespace

namespace cyclopedia_ask {

CyclopediaRequest bestiary() {
  return of(CyclopediaRequestKind::RequestBestiary, net::cyclopedia_query::ListBestiary{});
}
CyclopediaRequest kill_tasks() {
  return of(CyclopediaRequestKind::RequestKillTasks, net::cyclopedia_query::ListKillTasks{});
}
CyclopediaRequest quest_log() {
  return of(CyclopediaRequestKind::RequestQuestLog, net::cyclopedia_query::ListQuests{});
}
CyclopediaRequest titles() { return of(CyclopediaRequestKind::RequestTitles, net::cyclopedia_query::ListTitles{}); }
CyclopediaRequest houses(std::uint32_t town_id) {
  return of(CyclopediaRequestKind::RequestHouses, net::cyclopedia_query::ListHouses{town_id});
}
CyclopediaRequest bestiary_page(std::string creature_name) {
  return of(CyclopediaRequestKind::RequestBestiaryPage,
            net::cyclopedia_query::ShowBestiaryPage{std::move(creature_name)});
}

}  // namespace cyclopedia_ask

// Appends to `out` without clearing it, so requests queued earlier stay ahead.
void ask_bestiary_and_tasks(std::vector<CyclopediaRequest>& out) {
  out.push_back(cyclopedia_ask::bestiary());
  out.push_back(cyclopedia_ask::kill_tasks());
}

}  // namespace kavra::app
