#pragma once
// A stand-in TMDb service on 127.0.0.1 answering the requests the lookup makes
// (configuration, countries, search, details, find by IMDb number) and serving
// pictures under /t/p/. A request without the key (as "api_key" or as a
// bearer token) gets 401.
//
// The search works as the real one does: a film is found when every word of
// the query is a word of one of its titles (title, original title, other
// titles), without regard to case, accents and punctuation; the most popular
// come first, 20 a page; "year" keeps the films with a release that year,
// "primary_release_year" those first released that year.
#include "support/LoopbackServer.h"

#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace filmarch::test {

struct FakeTmdbFilm {
    FakeTmdbFilm() = default;
    FakeTmdbFilm(long id, std::string title, std::string originalTitle, std::string releaseDate, double popularity = 1,
        int runtime = 0, std::string imdbId = {}, std::vector<std::string> otherTitles = {})
        : id(id),
          title(std::move(title)),
          originalTitle(std::move(originalTitle)),
          releaseDate(std::move(releaseDate)),
          popularity(popularity),
          otherTitles(std::move(otherTitles)),
          imdbId(std::move(imdbId)),
          runtime(runtime)
    {
    }

    long id = 0;
    std::string title; // in French
    std::string originalTitle;
    std::string releaseDate; // "YYYY-MM-DD", or empty
    double popularity = 1;
    std::vector<std::string> otherTitles; // found by the search, never shown
    std::vector<int> otherReleaseYears;   // later releases, which "year" matches
    std::string imdbId;                   // "tt0123456", or empty
    int runtime = 0;                      // minutes; 0: unknown
    std::string posterPath;               // "/x.jpg", or empty
    std::string result;                   // the search result's JSON as given; empty: made from the above
};

class FakeTmdb {
public:
    explicit FakeTmdb(std::string key = "0123456789abcdef0123456789abcdef");

    void addFilm(FakeTmdbFilm film);
    // Films given as search results (a JSON array text): each found by the
    // words of its titles, in the order given when a search finds several.
    void addSearch(const std::string& query, const std::string& results);
    // The details answer of film `id`, a JSON object text; without one the
    // details are made from the film's fields; an empty one is a 404.
    void addMovie(long id, const std::string& answer);

    QString server() const; // "http://127.0.0.1:port"
    std::string imageBase() const;

    std::vector<std::string> requests() const; // targets as received (with their query)
    int count(const std::string& pathStart) const;

    const std::string key;
    std::string token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ0ZXN0In0.c2lnbmF0dXJl";
    std::string picture; // bytes served for every picture
    // The next requests answered 429 with this Retry-After (seconds).
    std::atomic<int> tooManyRequests {0};
    std::atomic<int> retryAfterSeconds {2};

private:
    void answer(const httplib::Request& request, httplib::Response& response);
    std::string search(const httplib::Request& request) const;
    std::string find(const std::string& imdbId) const;
    std::string details(long id) const;

    mutable std::mutex lock;
    std::vector<FakeTmdbFilm> films;
    std::map<long, std::string> movies;
    std::vector<std::string> received;
    LoopbackServer site;
};

} // namespace filmarch::test
