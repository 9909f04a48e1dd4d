"""SolarWatch inverter integration."""
DOMAIN = "solarwatch"
PLATFORMS = ["sensor"]


async def async_setup_entry(hass, entry):
    await hass.config_entries.async_forward_entry_setups(entry, PLATFORMS)
    return True
