// A load or set-up that finishes later. Handlers added after it finished run at once.
#pragma once
#include <functional>
#include <vector>

namespace eng {

class Node;

class AsyncOp {
 public:
  using Handler = std::function<void(AsyncOp&)>;
  bool isDone() const { return done_; }
  bool succeeded() const { return succeeded_; }
  Node* resultNode() const { return node_; }
  void OnCompleted(Handler h) {
    if (done_)
      h(*this);
    else
      handlers_.push_back(std::move(h));
  }
  void Complete(bool ok, Node* node = nullptr) {
    done_ = true;
    succeeded_ = ok;
    node_ = node;
    auto hs = std::move(handlers_);
    handlers_.clear();
    for (auto& h : hs) h(*this);
  }

 private:
  bool done_ = false, succeeded_ = false;
  Node* node_ = nullptr;
  std::vector<Handler> handlers_;
};

}  // namespace eng
