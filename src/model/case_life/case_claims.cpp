/*
 * Keeps one process-wide map from canonical case path to the owner pointer holding it, guarded by
 * one mutex. Paths are canonicalized before the lock is taken. check_free only tests; claim tests,
 * drops the owner's earlier claim and records the new one under a single lock; release drops
 * whatever the owner holds. Owner pointers are only compared, never dereferenced.
 */
#include "model/case_life/case_claims.h"

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace case_claims {
namespace {

struct claims {
  std::mutex lock;
  // Canonical case path -> the model holding it.
  std::unordered_map<std::string, const void*> owners;
};

// A function-local static is initialized once, thread-safe from C++11 on, on first use, so no
// static initialization order matters.
claims& process_claims() {
  static claims all;
  return all;
}

// Caller holds all.lock. An owner that reclaims its own case passes.
void check_free_locked(claims& all, const std::string& key, const std::string& case_path,
                       const void* owner) {
  if (auto held = all.owners.find(key); held != all.owners.end() && held->second != owner) {
    throw std::runtime_error("Case is open in another TarnoModel object: " + case_path);
  }
}

// Erases every entry of owner; claim relies on this so that an owner never holds two cases.
void release_locked(claims& all, const void* owner) {
  std::erase_if(all.owners, [owner](const auto& entry) { return entry.second == owner; });
}

}  // namespace

// weakly_canonical resolves the part of the path that exists and normalizes the rest lexically; on
// error the fallback is absolute and lexical only, without resolving links.
std::string canonical_case(const std::string& case_path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(case_path, error);
  if (error) {
    canonical = std::filesystem::absolute(case_path, error).lexically_normal();
  }
  return canonical.string();
}

void check_free(const std::string& case_path, const void* owner) {
  claims& all = process_claims();
  const std::string key = canonical_case(case_path);
  std::lock_guard<std::mutex> guard(all.lock);
  check_free_locked(all, key, case_path, owner);
}

void claim(const std::string& case_path, const void* owner) {
  claims& all = process_claims();
  const std::string key = canonical_case(case_path);
  std::lock_guard<std::mutex> guard(all.lock);
  // Check, release and emplace run under one lock, so no other thread can claim the case in
  // between. Because the owner's old entry is erased first, reclaiming the same case inserts it
  // anew.
  check_free_locked(all, key, case_path, owner);
  release_locked(all, owner);
  all.owners.emplace(key, owner);
}

void release(const void* owner) noexcept {
  claims& all = process_claims();
  std::lock_guard<std::mutex> guard(all.lock);
  release_locked(all, owner);
}

}  // namespace case_claims
