#ifndef TARNO_MODEL_CASE_DESTRUCTION_H_
#define TARNO_MODEL_CASE_DESTRUCTION_H_

class tarno_model;

// Who holds a case by pointer from a layer above the model (the engine
// driver) hears here that it is destroyed, so that the model knows nothing
// of its holders. One listener per process, not owned.
namespace case_destruction {

class listener {
 public:
  // Called by ~tarno_model, the case still whole; must not throw.
  virtual void case_destroyed(const tarno_model& model) noexcept = 0;

 protected:
  ~listener() = default;
};

// Replaces the listener (null: none).
void set_listener(listener* listener) noexcept;
listener* get_listener() noexcept;
// Tells the listener, if any, that model is being destroyed.
void notify(const tarno_model& model) noexcept;

}  // namespace case_destruction

#endif  // TARNO_MODEL_CASE_DESTRUCTION_H_
