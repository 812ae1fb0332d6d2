// Program images' own icons, found among their resources.
#include "platform/shell/program_icon.h"

#include "platform/gdi/pixel_art.h"
#include "platform/gdi/resource_images.h"
#include "platform/kernel/process.h"

namespace shell {

HICON ProgramImageIcon(const std::string& imageName, int size) {
    const kernel::ProgramImage* image = kernel::FindProgramImage(imageName);
    if (!image || !image->resources || !image->resources->resources)
        return nullptr;
    const kernel::ResourceTable& table = *image->resources;
    const gdi::PixelArt* first = nullptr;
    UINT firstId = 0;
    for (std::size_t i = 0; i < table.resourceCount; ++i) {
        const kernel::Resource& resource = table.resources[i];
        if (resource.type != kernel::ResourceType::Icon || !resource.data)
            continue;
        if (!first || resource.id < firstId) {
            first = static_cast<const gdi::PixelArt*>(resource.data);
            firstId = resource.id;
        }
    }
    // A damaged picture gives no icon, and the program then shows the generic one.
    return first ? gdi::CreateIconFromPixelArt(*first, size, size) : nullptr;
}

} // namespace shell
