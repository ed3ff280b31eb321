// The tag plugin: TagLibFileRefExt and TagLibTagExt over the tag reader's workers. Whatever a
// folder holds, the program neither blocks nor crashes: only regular files are opened, and
// TagLib parses them in a sandboxed worker process, never in the program's.
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/core/plugin_registry.h"
#include "platform/plugins/tags/tag_plugin.h"
#include "platform/plugins/tags/worker_pool.h"

namespace rt {

namespace {

struct TagCopy final : TagPluginData {
  String title, artist;
};

// The entry's descriptor, closed however the read ends.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

void Constructor(TagLibFileRefExt* self, FolderItem* file) {
  self->data.reset();  // a second construction forgets the first file
  if (!file) return;
  // Never opens anything but the regular file the entry looked at, race or not.
  int64_t length = 0;
  const OpenFile opened{file->OpenRegularFile(length)};
  if (opened.fd < 0 || length == 0) return;
  const std::string& path = file->NativePath();
  std::optional<tag_reader::TagText> text =
      tag_workers::Read(opened.fd, path.substr(path.rfind('/') + 1), length);
  if (!text) return;
  auto copy = std::make_unique<TagCopy>();
  copy->title = String(std::move(text->title));
  copy->artist = String(std::move(text->artist));
  self->data = std::move(copy);
}

Ref<TagLibTagExt> Tags(TagLibFileRefExt* self) {
  auto* read = static_cast<TagCopy*>(self->data.get());
  if (!read) return nullptr;
  auto copy = std::make_unique<TagCopy>(*read);
  Ref<Object> obj = RuntimeNewObject(TagLibTagExt::__Lookup());
  auto* result = static_cast<TagLibTagExt*>(obj.get());
  result->data = std::move(copy);
  return Ref<TagLibTagExt>(result);
}

String Title(TagLibTagExt* self) {
  auto* copy = static_cast<TagCopy*>(self->data.get());
  return copy ? copy->title : String();
}

String Artist(TagLibTagExt* self) {
  auto* copy = static_cast<TagCopy*>(self->data.get());
  return copy ? copy->artist : String();
}

}  // namespace

PluginLibrary TagPluginLibrary() {
  return {"Ext_Tools_LibTag_Plugin_19503.dylib",
          {
              {"TagLibFileRefExt.Constructor(file as folderitem)", EraseFn(&Constructor)},
              {"TagLibFileRefExt.tags.Get", EraseFn(&Tags)},
              {"TagLibTagExt.Title.Get", EraseFn(&Title)},
              {"TagLibTagExt.Artist.Get", EraseFn(&Artist)},
          }};
}

}  // namespace rt
