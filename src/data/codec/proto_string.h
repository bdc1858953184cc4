#pragma once
// The text fields of the generated classes. A decoded text lives in the
// TextArena of its parse (one allocation per chunk of texts instead of one
// per text, freed with the last row that holds it); a text set by hand, or
// copied, owns its own bytes. Both read like a const std::string: they
// convert to std::string_view and std::string, compare, stream, and are
// always NUL-terminated for c_str().
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

// Bytes for the texts of one parse, in chunks that only grow; shared by the
// parse's root and every block of its list elements.
class TextArena {
 public:
  // A new arena holding one reference. size_hint: the bytes of the message
  // whose texts it will take.
  static TextArena* Make(size_t size_hint) {
    size_t first = size_hint + size_hint / 2 + 16;
    if (first > kMaxChunk) first = kMaxChunk;
    void* mem = ::operator new(sizeof(TextArena) + first);
    auto* a = ::new (mem) TextArena;
    a->cur_ = reinterpret_cast<char*>(a + 1);
    a->end_ = a->cur_ + first;
    a->next_size_ = first * 2 < kMaxChunk ? first * 2 : kMaxChunk;
    return a;
  }
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  void Retain() noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
  }

  // A copy of n bytes with a NUL behind them.
  [[gnu::always_inline]] const char* Copy(const uint8_t* from, size_t n) {
    if (static_cast<size_t>(end_ - cur_) <= n) [[unlikely]]
      return CopyToNewChunk(from, n);
    char* out = cur_;
    CopyBytes(out, from, n);
    out[n] = '\0';
    cur_ += n + 1;
    return out;
  }

 private:
  // Chunks stay below the size at which malloc maps fresh pages for each.
  static constexpr size_t kMaxChunk = 65536 - 64;
  struct Chunk {
    Chunk* next;
  };

  TextArena() = default;
  ~TextArena() = default;

  // Most texts are short: up to 32 bytes in two overlapping moves of a
  // power of two each, inline; longer ones through memcpy.
  [[gnu::always_inline]] static void CopyBytes(char* to, const uint8_t* from, size_t n) {
    if (n >= 16) {
      if (n > 32) {
        std::memcpy(to, from, n);
        return;
      }
      Move<16>(to, from);
      Move<16>(to + n - 16, from + n - 16);
    } else if (n >= 8) {
      Move<8>(to, from);
      Move<8>(to + n - 8, from + n - 8);
    } else if (n >= 4) {
      Move<4>(to, from);
      Move<4>(to + n - 4, from + n - 4);
    } else if (n > 0) {
      to[0] = static_cast<char>(from[0]);
      to[n / 2] = static_cast<char>(from[n / 2]);
      to[n - 1] = static_cast<char>(from[n - 1]);
    }
  }
  template <size_t N>
  [[gnu::always_inline]] static void Move(char* to, const uint8_t* from) {
    char tmp[N];
    std::memcpy(tmp, from, N);
    std::memcpy(to, tmp, N);
  }

  [[gnu::noinline]] const char* CopyToNewChunk(const uint8_t* from, size_t n) {
    const size_t need = n + 1;
    if (need > next_size_ / 2) {
      // A long text gets a chunk of its own; the current one stays open.
      char* out = NewChunk(need);
      std::memcpy(out, from, n);
      out[n] = '\0';
      return out;
    }
    cur_ = NewChunk(next_size_);
    end_ = cur_ + next_size_;
    if (next_size_ * 2 <= kMaxChunk) next_size_ *= 2;
    return Copy(from, n);
  }
  char* NewChunk(size_t bytes) {
    auto* c = static_cast<Chunk*>(::operator new(sizeof(Chunk) + bytes));
    c->next = chunks_;
    chunks_ = c;
    return reinterpret_cast<char*>(c + 1);
  }
  void Destroy() noexcept {
    for (Chunk* c = chunks_; c;) {
      Chunk* next = c->next;
      ::operator delete(c);
      c = next;
    }
    this->~TextArena();
    ::operator delete(static_cast<void*>(this));
  }

  char* cur_ = nullptr;
  char* end_ = nullptr;
  size_t next_size_ = 0;
  Chunk* chunks_ = nullptr;
  std::atomic<uint32_t> refs_{1};
};

// One reference to an arena. A copy or a move refers to nothing: the texts
// of a copied message are copied too, so only the original needs the arena.
class TextArenaRef {
 public:
  TextArenaRef() = default;
  explicit TextArenaRef(TextArena* adopted) noexcept : a_(adopted) {}
  TextArenaRef(const TextArenaRef&) noexcept {}
  TextArenaRef(TextArenaRef&&) noexcept {}
  TextArenaRef& operator=(const TextArenaRef&) noexcept { return *this; }
  TextArenaRef& operator=(TextArenaRef&&) noexcept { return *this; }
  ~TextArenaRef() {
    if (a_) a_->Release();
  }
  // Shares a (null: none).
  void Share(TextArena* a) noexcept {
    if (a) a->Retain();
    if (a_) a_->Release();
    a_ = a;
  }
  // Takes over the reference the caller holds.
  void Adopt(TextArena* a) noexcept {
    if (a_) a_->Release();
    a_ = a;
  }
  TextArena* get() const noexcept { return a_; }

 private:
  TextArena* a_ = nullptr;
};

class ProtoString {
 public:
  using value_type = char;
  using size_type = size_t;
  static constexpr size_t npos = std::string_view::npos;

  ProtoString() noexcept = default;
  explicit ProtoString(std::string_view v) { AssignOwned(v); }
  // Implicit, as std::string's is, so that `cond ? row.name() : ""` works.
  ProtoString(const char* s) { AssignOwned(s ? std::string_view(s) : std::string_view()); }
  ProtoString(const ProtoString& o) { AssignOwned(o.view()); }
  // An owned text moves; one in an arena is copied, since the arena stays
  // with the message it was parsed into.
  ProtoString(ProtoString&& o) {
    if (o.owned()) {
      data_ = std::exchange(o.data_, "");
      bits_ = std::exchange(o.bits_, 0);
    } else {
      AssignOwned(o.view());
    }
  }
  ProtoString& operator=(const ProtoString& o) {
    if (this != &o) assign(o.view());
    return *this;
  }
  ProtoString& operator=(ProtoString&& o) {
    if (this == &o) return *this;
    if (o.owned()) {
      Free();
      data_ = std::exchange(o.data_, "");
      bits_ = std::exchange(o.bits_, 0);
    } else {
      assign(o.view());
    }
    return *this;
  }
  ProtoString& operator=(std::string_view v) {
    assign(v);
    return *this;
  }
  ~ProtoString() { Free(); }

  // A text that stays where it is (a literal, or bytes in an arena).
  static ProtoString Borrowed(const char* nul_terminated, size_t n) noexcept {
    return ProtoString(BorrowTag{}, nul_terminated, n);
  }

  // v may point into this text itself.
  void assign(std::string_view v) {
    const char* old = owned() ? data_ : nullptr;
    AssignOwned(v);
    delete[] old;
  }
  // Points at n bytes (NUL behind them) that outlive this text.
  [[gnu::always_inline]] void borrow(const char* nul_terminated, size_t n) noexcept {
    if (owned()) [[unlikely]]
      Free();
    data_ = nul_terminated;
    bits_ = static_cast<uint64_t>(n) << 1;
  }
  void clear() noexcept {
    Free();
    data_ = "";
    bits_ = 0;
  }

  const char* data() const noexcept { return data_; }
  const char* c_str() const noexcept { return data_; }
  size_t size() const noexcept { return static_cast<size_t>(bits_ >> 1); }
  size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  const char* begin() const noexcept { return data_; }
  const char* end() const noexcept { return data_ + size(); }
  const char* cbegin() const noexcept { return begin(); }
  const char* cend() const noexcept { return end(); }
  char operator[](size_t i) const noexcept { return data_[i]; }
  char front() const noexcept { return data_[0]; }
  char back() const noexcept { return data_[size() - 1]; }

  std::string_view view() const noexcept { return {data_, size()}; }
  operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return std::string(view()); }
  std::string str() const { return std::string(view()); }

  size_t find(std::string_view s, size_t pos = 0) const noexcept { return view().find(s, pos); }
  size_t find(char c, size_t pos = 0) const noexcept { return view().find(c, pos); }
  size_t rfind(std::string_view s, size_t pos = npos) const noexcept { return view().rfind(s, pos); }
  size_t rfind(char c, size_t pos = npos) const noexcept { return view().rfind(c, pos); }
  size_t find_first_of(std::string_view s, size_t pos = 0) const noexcept { return view().find_first_of(s, pos); }
  size_t find_last_of(std::string_view s, size_t pos = npos) const noexcept { return view().find_last_of(s, pos); }
  std::string substr(size_t pos = 0, size_t n = npos) const { return std::string(view().substr(pos, n)); }
  int compare(std::string_view s) const noexcept { return view().compare(s); }
  bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
  bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }

  friend bool operator==(const ProtoString& a, const ProtoString& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const ProtoString& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const ProtoString& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const ProtoString& a, const char* b) noexcept { return a.view() == b; }
  friend std::strong_ordering operator<=>(const ProtoString& a, const ProtoString& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const ProtoString& a, std::string_view b) noexcept { return a.view() <=> b; }
  friend std::strong_ordering operator<=>(const ProtoString& a, const std::string& b) noexcept {
    return a.view() <=> std::string_view(b);
  }
  friend std::strong_ordering operator<=>(const ProtoString& a, const char* b) noexcept {
    return a.view() <=> std::string_view(b);
  }

  friend std::string operator+(const ProtoString& a, std::string_view b) { return Join(a.view(), b); }
  friend std::string operator+(std::string_view a, const ProtoString& b) { return Join(a, b.view()); }
  friend std::string operator+(const ProtoString& a, const std::string& b) { return Join(a.view(), b); }
  friend std::string operator+(const std::string& a, const ProtoString& b) { return Join(a, b.view()); }
  friend std::string operator+(const ProtoString& a, const char* b) { return Join(a.view(), b); }
  friend std::string operator+(const char* a, const ProtoString& b) { return Join(a, b.view()); }
  friend std::string operator+(const ProtoString& a, const ProtoString& b) { return Join(a.view(), b.view()); }
  friend std::string operator+(const ProtoString& a, char b) { return Join(a.view(), std::string_view(&b, 1)); }
  friend std::string operator+(char a, const ProtoString& b) { return Join(std::string_view(&a, 1), b.view()); }
  friend std::string operator+(std::string&& a, const ProtoString& b) { return std::move(a.append(b.view())); }

  friend std::ostream& operator<<(std::ostream& os, const ProtoString& s) { return os << s.view(); }

 private:
  struct BorrowTag {};
  ProtoString(BorrowTag, const char* p, size_t n) noexcept : data_(p), bits_(static_cast<uint64_t>(n) << 1) {}
  bool owned() const noexcept { return (bits_ & 1) != 0; }
  void AssignOwned(std::string_view v) {
    if (v.empty()) {
      data_ = "";
      bits_ = 0;
      return;
    }
    char* p = new char[v.size() + 1];
    std::memcpy(p, v.data(), v.size());
    p[v.size()] = '\0';
    data_ = p;
    bits_ = (static_cast<uint64_t>(v.size()) << 1) | 1;
  }
  void Free() noexcept {
    if (owned()) delete[] data_;
  }
  static std::string Join(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a).append(b);
    return out;
  }

  const char* data_ = "";
  // The size shifted left by one; bit 0: data_ is this text's own.
  uint64_t bits_ = 0;
};

template <>
struct std::hash<ProtoString> {
  size_t operator()(const ProtoString& s) const noexcept { return std::hash<std::string_view>()(s.view()); }
};
