#pragma once
// Containers lent out and taken back emptied, their room kept, so that code run again and again
// fills the same storage instead of making it anew. When every spare is out (a call nested in
// another), a fresh container is lent, and kept as a spare once it comes back.
#include <memory>
#include <utility>
#include <vector>

namespace velkor::battle {

template <class Container>
class container_lender_t {
 public:
  class loan_t {
   public:
    loan_t(container_lender_t& lender, std::unique_ptr<Container> held)
        : lender_(&lender), held_(std::move(held)) {}
    loan_t(loan_t&& other) noexcept : lender_(other.lender_), held_(std::move(other.held_)) {}
    loan_t(const loan_t&) = delete;
    loan_t& operator=(const loan_t&) = delete;
    loan_t& operator=(loan_t&&) = delete;
    ~loan_t() {
      if (!held_) return;
      held_->clear();
      lender_->spares_.push_back(std::move(held_));
    }

    Container& operator*() const { return *held_; }
    Container* operator->() const { return held_.get(); }

   private:
    container_lender_t* lender_;
    std::unique_ptr<Container> held_;
  };

  // An empty container; it goes back when the loan ends, which must be before the lender's end.
  loan_t lend() {
    if (spares_.empty()) return loan_t(*this, std::make_unique<Container>());
    std::unique_ptr<Container> spare = std::move(spares_.back());
    spares_.pop_back();
    return loan_t(*this, std::move(spare));
  }

 private:
  std::vector<std::unique_ptr<Container>> spares_;
};

}  // namespace velkor::battle
