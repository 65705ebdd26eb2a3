#pragma once
// A stand-in TMDb service on 127.0.0.1 answering the requests the lookup makes
// (configuration, countries, search, details) and serving pictures under
// /t/p/. Answers are UTF-8 JSON given by the test. A request without the key
// (as "api_key" or as a bearer token) gets 401.
#include "support/LoopbackServer.h"

#include <QString>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace filmarch::test {

class FakeTmdb {
public:
    explicit FakeTmdb(std::string key = "0123456789abcdef0123456789abcdef");

    // The results of a search for `query` (as decoded), a JSON array text.
    void addSearch(const std::string& query, const std::string& results);
    // The details answer of film `id`, a JSON object text.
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

    mutable std::mutex lock;
    std::map<std::string, std::string> searches;
    std::map<long, std::string> movies;
    std::vector<std::string> received;
    LoopbackServer site;
};

} // namespace filmarch::test
