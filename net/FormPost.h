#pragma once
// One blocking HTTP POST of a multipart form: named fields, each sent with its length;
// connection time-out 10 s, whole transfer 20 s, redirects followed. Only a 2xx answer of at
// most 1 MiB counts; the rest is logged. Called on a worker thread.
#include <atomic>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

using FormFields = std::vector<std::pair<std::string, std::string>>;

constexpr size_t kMaxFormAnswerBytes = size_t(1) << 20;

// True with the answer's body in `reply` when the server answered 2xx within the limit;
// false (reply empty) otherwise. When `abort` turns true the transfer ends within about a
// second and counts as failed, silently.
bool PostForm(std::string& reply, const std::string& url, const FormFields& fields,
              const std::atomic<bool>* abort = nullptr);
