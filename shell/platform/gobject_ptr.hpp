// Owning handles for GLib-family references, so no code above this header calls unref by hand.
//
// GObjectPtr<T> owns one reference to a GObject. There are two ways in:
//   adopt(p)  takes over a reference the caller already owns (a "transfer full" return value);
//   retain(p) adds a reference of its own.
// Both sink a floating reference (GTK 3 widgets start floating), so the handle always ends up
// owning a full reference.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace shell {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  ~GObjectPtr() { reset(); }

  static GObjectPtr adopt(T* p) {
    if (p != nullptr && g_object_is_floating(p)) g_object_ref_sink(p);
    return GObjectPtr(p);
  }
  static GObjectPtr retain(T* p) {
    if (p != nullptr) g_object_ref_sink(p);
    return GObjectPtr(p);
  }

  GObjectPtr(const GObjectPtr& other) : p_(other.p_) {
    if (p_ != nullptr) g_object_ref(p_);
  }
  GObjectPtr& operator=(const GObjectPtr& other) {
    if (this != &other) *this = retain(other.p_);
    return *this;
  }
  GObjectPtr(GObjectPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Gives up ownership without dropping the reference.
  T* release() { return std::exchange(p_, nullptr); }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) g_object_unref(p);
  }

 private:
  explicit GObjectPtr(T* p) : p_(p) {}
  T* p_ = nullptr;
};

// Non-GObject GLib values with their own free functions: GPtr<T, free_function>.
template <auto Free>
struct FreeWith {
  template <class T>
  void operator()(T* p) const {
    Free(p);
  }
};
template <class T, auto Free>
using GPtr = std::unique_ptr<T, FreeWith<Free>>;

inline void free_gchar(char* p) {
  g_free(p);
}
using GCharPtr = GPtr<char, free_gchar>;
using GErrorPtr = GPtr<GError, g_error_free>;
using GVariantPtr = GPtr<GVariant, g_variant_unref>;
using GVariantIterPtr = GPtr<GVariantIter, g_variant_iter_free>;
using GBytesPtr = GPtr<GBytes, g_bytes_unref>;
using GSourcePtr = GPtr<GSource, g_source_unref>;
using GMainContextPtr = GPtr<GMainContext, g_main_context_unref>;
using GMainLoopPtr = GPtr<GMainLoop, g_main_loop_unref>;
using GUriPtr = GPtr<GUri, g_uri_unref>;

// Collects a GError out-parameter: `GErrorSlot err; f(..., err.out()); if (err) ...`.
class GErrorSlot {
 public:
  GError** out() { return &raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  const char* message() const { return raw_ != nullptr ? raw_->message : ""; }
  const GError* get() const { return raw_; }
  ~GErrorSlot() {
    if (raw_ != nullptr) g_error_free(raw_);
  }
  GErrorSlot() = default;
  GErrorSlot(const GErrorSlot&) = delete;
  GErrorSlot& operator=(const GErrorSlot&) = delete;

 private:
  GError* raw_ = nullptr;
};

// A signal connection that is disconnected when the handle goes away (or the object dies first).
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {
    g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  ~SignalConnection() { disconnect(); }
  SignalConnection(SignalConnection&& o) noexcept { *this = std::move(o); }
  SignalConnection& operator=(SignalConnection&& o) noexcept {
    if (this != &o) {
      disconnect();
      if (o.instance_ != nullptr) {
        g_object_remove_weak_pointer(G_OBJECT(o.instance_), &o.instance_);
        instance_ = std::exchange(o.instance_, nullptr);
        id_ = std::exchange(o.id_, 0);
        g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
      }
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  void disconnect() {
    if (instance_ != nullptr) {
      g_signal_handler_disconnect(instance_, id_);
      g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
      instance_ = nullptr;
    }
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

}  // namespace shell
