#pragma once
// The generic pool: idle objects kept up to a limit, handed out oldest first, and handles that
// give their object back once its checker asks for it. Knows nothing of scenes; the scene side
// lives in vokt.h.
#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Com::ObjectPool::Pool {

class ObjectPoolExeception : public std::runtime_error {
 public:
  explicit ObjectPoolExeception(const std::string& message) : std::runtime_error(message) {}
};

template <class T>
class IObjectPool {
 public:
  virtual ~IObjectPool() = default;
  virtual T Take() = 0;
  virtual void Restore(T t) = 0;
  virtual void AddObject() = 0;
  virtual int IdleCount() const = 0;
  virtual int ActiveCount() const = 0;
  virtual void Clear() = 0;
};

template <class T>
class IObjectFactory {
 public:
  virtual ~IObjectFactory() = default;
  virtual T CreateObject(bool doActive) = 0;
  virtual void DestroyObject(T t) = 0;
  virtual void ActivateObject(T t) = 0;
  virtual void UnActivateObject(T t) = 0;
  // An object that was destroyed behind the pool's back is neither kept idle nor handed out.
  virtual bool IsUsable(const T&) const { return true; }
};

// True when the object asks to be taken back.
class IAutoRestoreChecker {
 public:
  virtual ~IAutoRestoreChecker() = default;
  virtual bool Restore() const = 0;
};

// The handle keeps its checker alive: a checker that destroys itself after asking to go back
// (towers, blades) is still read at the pool's next check.
using CheckerPtr = std::shared_ptr<const IAutoRestoreChecker>;

template <class T>
class IAutoRestoreObject {
 public:
  virtual ~IAutoRestoreObject() = default;
  virtual const CheckerPtr& GetRestore() const = 0;
  virtual void SetRestore(CheckerPtr checker) = 0;
  virtual T Get() const = 0;
};

template <class T>
using AutoRestoreHandle = std::shared_ptr<IAutoRestoreObject<T>>;

template <class T>
class IActiveRestoreObjectPool : public IObjectPool<AutoRestoreHandle<T>> {
 public:
  virtual void CheckRestore() = 0;
};

template <class T>
class BaseObjectPool : public IObjectPool<T> {
 public:
  BaseObjectPool(std::shared_ptr<IObjectFactory<T>> objectFactory, int maxIdle)
      : factory(std::move(objectFactory)), maxIdleCount(maxIdle) {
    if (!factory) throw ObjectPoolExeception("factory can not be null");
  }

  T Take() override {
    ++activeCount;
    while (!pools.empty()) {
      T t = std::move(pools.front());
      pools.pop_front();
      if (!factory->IsUsable(t)) continue;
      factory->ActivateObject(t);
      return t;
    }
    return factory->CreateObject(true);
  }

  void Restore(T t) override {
    --activeCount;
    if (static_cast<int>(pools.size()) < maxIdleCount && factory->IsUsable(t)) {
      factory->UnActivateObject(t);
      pools.push_back(std::move(t));
    } else {
      factory->DestroyObject(std::move(t));
    }
  }

  void AddObject() override {
    if (static_cast<int>(pools.size()) < maxIdleCount) pools.push_back(factory->CreateObject(false));
  }

  int IdleCount() const override { return static_cast<int>(pools.size()); }
  int ActiveCount() const override { return activeCount; }

  void Clear() override {
    auto idle = std::move(pools);
    pools.clear();
    for (auto& t : idle) factory->DestroyObject(std::move(t));
  }

  std::deque<T> pools;  // idle, oldest first
  std::shared_ptr<IObjectFactory<T>> factory;
  int maxIdleCount;
  int activeCount = 0;
};

template <class T>
class AutoRestoreObject : public IAutoRestoreObject<T> {
 public:
  explicit AutoRestoreObject(T t) : t(std::move(t)) {}
  const CheckerPtr& GetRestore() const override { return restore; }
  void SetRestore(CheckerPtr checker) override { restore = std::move(checker); }
  T Get() const override { return t; }

  T t;
  CheckerPtr restore;  // unset until the taker sets it
};

template <class T>
class ActiveRestoreObjectPool : public IActiveRestoreObjectPool<T> {
 public:
  using Handle = AutoRestoreHandle<T>;

  ActiveRestoreObjectPool(std::shared_ptr<IObjectFactory<T>> objectFactory, int maxIdle)
      : baseObjectPool(objectFactory, maxIdle), factory(std::move(objectFactory)) {}

  Handle Take() override {
    Handle h = std::make_shared<AutoRestoreObject<T>>(baseObjectPool.Take());
    checkList.push_back(h);
    return h;
  }

  void CheckRestore() override {
    // Index walk: giving an object back may run code that takes or returns others, so a handle
    // going back leaves an empty slot and the slots are closed up once, after the walk (linear in
    // the handles out, and their order is kept).
    ++checking;
    for (std::size_t i = 0; i < checkList.size(); ++i) {
      Handle h = checkList[i];
      if (!h) continue;
      const CheckerPtr& checker = h->GetRestore();
      // The checker may itself have given its handle back or cleared the pool.
      if (checker && checker->Restore() && i < checkList.size() && checkList[i] == h) {
        checkList[i] = nullptr;
        baseObjectPool.Restore(h->Get());
      }
    }
    if (--checking == 0) std::erase(checkList, nullptr);
  }

  void Restore(Handle h) override {
    if (!h) return;
    auto it = std::find(checkList.begin(), checkList.end(), h);
    // A handle given back twice returns its object once.
    if (it == checkList.end()) return;
    if (checking > 0)
      *it = nullptr;  // the walk closes the slot up
    else
      checkList.erase(it);
    baseObjectPool.Restore(h->Get());
  }

  void AddObject() override { baseObjectPool.AddObject(); }
  int IdleCount() const override { return baseObjectPool.IdleCount(); }
  int ActiveCount() const override { return baseObjectPool.ActiveCount(); }

  void Clear() override {
    baseObjectPool.Clear();
    auto taken = std::move(checkList);
    checkList.clear();
    std::erase(taken, nullptr);  // slots given back during a check
    // The handed-out objects go too, so none of them counts as out any more.
    baseObjectPool.activeCount -= static_cast<int>(taken.size());
    for (auto& h : taken) factory->DestroyObject(h->Get());
  }

  BaseObjectPool<T> baseObjectPool;
  std::vector<Handle> checkList;  // in the order taken; empty slots only during a check
  std::shared_ptr<IObjectFactory<T>> factory;

 private:
  int checking = 0;  // depth of CheckRestore calls under way
};

}  // namespace Com::ObjectPool::Pool
