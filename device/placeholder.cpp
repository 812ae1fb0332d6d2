// The emulated device.
