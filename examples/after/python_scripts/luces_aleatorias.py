"""Enciende luces al azar durante un tiempo para simular presencia."""
duracion = data.get("duracion", 30)
luces = ["light.salon", "light.cocina", "light.dormitorio"]
elegida = luces[int(duracion) % len(luces)]
hass.services.call("light", "turn_on", {"entity_id": elegida}, False)
logger.info("Simulación de presencia: %s durante %s minutos", elegida, duracion)
