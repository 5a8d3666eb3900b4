#pragma once
// The resources a Word document keeps once for all its items (embedded
// pictures above all) and the collection that finds them by id or by name.
//
// Every resource takes its id from one counter of the whole program run: the
// first resource made has id 1, and ids are never handed out twice, across
// documents too. The program is single-threaded here, so the counter has no
// lock.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/enums.h"

namespace rtl {
class Object;
class Stream;
}  // namespace rtl

namespace framework {

class TgtResource {
 public:
  // Takes the next id of the program run; no file, no stream.
  explicit TgtResource(std::u16string AResourceName);
  // Frees the stream, empty or not.
  virtual ~TgtResource();
  TgtResource(const TgtResource&) = delete;
  TgtResource& operator=(const TgtResource&) = delete;

  int32_t ResourceId() const { return FResID; }
  const std::u16string& ResourceName() const { return FResourceName; }
  TgtResourceLoc ResourceLocation() const { return FResourceLocation; }

  const std::u16string& ResourceFile() const { return FResFile; }
  // Both setters also say where the data now is.
  void SetResourceFile(std::u16string value);
  // The stream the data is read from. A subclass may fetch it on the first
  // request (a picture kept in a package), which is why this is virtual and
  // not const.
  virtual rtl::Stream* ResourceStream();
  // Takes the stream; the one held before is freed.
  void SetResourceStream(std::unique_ptr<rtl::Stream> value);

 protected:
  // The stream held, without fetching.
  rtl::Stream* HeldStream() const { return FResStream.get(); }
  // For a subclass whose data is a stream it fetches only when asked.
  void SetResourceLocation(TgtResourceLoc value) { FResourceLocation = value; }

 private:
  std::u16string FResFile;
  std::unique_ptr<rtl::Stream> FResStream;
  TgtResourceLoc FResourceLocation = rlFile;
  int32_t FResID;
  std::u16string FResourceName;
};

// Picture data; ImageFormat tells the images that use it what they hold.
class TgtImageResource : public TgtResource {
 public:
  using TgtResource::TgtResource;

  // Borrowed; nothing in the model sets it.
  rtl::Object* Image() const { return FImage; }
  void SetImage(rtl::Object* value) { FImage = value; }
  virtual TgtImageFormat ImageFormat() const { return FImageFormat; }
  void SetImageFormat(TgtImageFormat value) { FImageFormat = value; }

 private:
  rtl::Object* FImage = nullptr;
  TgtImageFormat FImageFormat = ifBMP;
};

// Owns its resources and finds each by id and, when it has one, by name.
class TgtResourceCollection {
 public:
  TgtResourceCollection();
  ~TgtResourceCollection();
  TgtResourceCollection(const TgtResourceCollection&) = delete;
  TgtResourceCollection& operator=(const TgtResourceCollection&) = delete;

  // Takes the resource, entered by id and, unless its name is empty, by
  // name. One whose id or non-empty name is already present is refused and
  // handed back (a null resource too), so nothing already found changes.
  std::unique_ptr<TgtResource> AddResource(std::unique_ptr<TgtResource> AResource);
  bool ContainsResource(int32_t AResId) const;
  bool ContainsResource(const std::u16string& AResName) const;
  // nullptr when absent.
  TgtResource* GetResource(int32_t AResId) const;
  TgtResource* GetResource(const std::u16string& AResName) const;
  // Takes the resource out under both keys and hands it to the caller;
  // nullptr when absent.
  std::unique_ptr<TgtResource> RemoveResource(int32_t AResId);
  std::unique_ptr<TgtResource> RemoveResource(const std::u16string& AResName);
  // Empties the collection and hands every resource to the caller.
  std::vector<std::unique_ptr<TgtResource>> Clear();
  // A new list of the resources in id order; they stay the collection's.
  std::vector<TgtResource*> GetEnumerator() const;

 private:
  std::map<int32_t, std::unique_ptr<TgtResource>> FById;
  std::map<std::u16string, TgtResource*> FByName;
};

}  // namespace framework
