# The layers of the project, bottom first: the one table that the build (CMakeLists.txt) and the
# layering check (cmake/check_layers.cmake) read, and that README's layout describes.
#
# For each layer NAME: NAME_prefixes, the folders (ending in "/") or files it owns, as an include
# names them from the top of the tree; NAME_uses, the layers it uses directly (and so everything
# they use); NAME_library, the library the build makes of its folders' sources, when it is one.
# A layer without a library is a header (types) or a program (frontend, tools) that the build
# makes on its own.

set(TALVO_LAYERS types text kernel storage registry gdi window controls menus shell platform
  res base batch menu skin app device frontend tools)

# The platform, one library a floor.
set(types_prefixes platform/types.h)
set(text_prefixes platform/text/)
set(text_uses types)
set(text_library talvo_text)
set(kernel_prefixes platform/kernel/)
set(kernel_uses text)
set(kernel_library talvo_kernel)
set(storage_prefixes platform/storage/)
set(storage_uses kernel)
set(storage_library talvo_storage)
set(registry_prefixes platform/registry/)
set(registry_uses kernel)
set(registry_library talvo_registry)
set(gdi_prefixes platform/gdi/)
set(gdi_uses kernel)
set(gdi_library talvo_gdi)
set(window_prefixes platform/window/)
set(window_uses gdi)
set(window_library talvo_window)
set(controls_prefixes platform/controls/)
set(controls_uses window)
set(controls_library talvo_controls)
set(menus_prefixes platform/menus/)
set(menus_uses window)
set(menus_library talvo_menus)
set(shell_prefixes platform/shell/)
set(shell_uses storage registry controls menus)
set(shell_library talvo_shell)
# The files directly in platform/ (the boot), above every floor.
set(platform_prefixes platform/)
set(platform_uses shell)
set(platform_library talvo_platform)

# Talvo, under talvo/: the resources, then a base (settings record, menu index, hotkey ids,
# display scale, utilities), then batch files, menus, skins and the application at the top.
set(res_prefixes talvo/res/)
set(res_uses platform)
set(res_library talvo_res)
set(base_prefixes talvo/base/ talvo/util/)
set(base_uses res)
set(base_library talvo_base)
set(batch_prefixes talvo/batch/)
set(batch_uses base)
set(batch_library talvo_batch)
set(menu_prefixes talvo/menu/)
set(menu_uses batch)
set(menu_library talvo_menu)
set(skin_prefixes talvo/skin/)
set(skin_uses menu)
set(skin_library talvo_skin)
set(app_prefixes talvo/app/)
set(app_uses skin)
set(app_library talvo_app)

# The emulated device sits on the platform beside Talvo; the front end puts both together.
set(device_prefixes device/)
set(device_uses platform)
set(device_library talvo_device)
set(frontend_prefixes frontend/)
set(frontend_uses device app)
# The host tools work on Talvo's files on the PC; render draws a menu on a headless device.
set(tools_prefixes tools/)
set(tools_uses device app)

# The top-level folders whose every source and header must belong to a layer.
set(TALVO_LAYER_FOLDERS platform talvo device frontend tools)
