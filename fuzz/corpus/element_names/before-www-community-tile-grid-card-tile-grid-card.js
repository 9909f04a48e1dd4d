/*! tile-grid-card — bundled build */
class TileGridCard extends HTMLElement {
  setConfig(config) {
    if (!config) throw new Error("invalid configuration");
    this._config = config;
  }
  set hass(hass) {
    this._hass = hass;
    this.render();
  }
  render() {
    this.innerHTML = `<ha-card header="${this._config.title || ""}"></ha-card>`;
  }
  getCardSize() {
    return 3;
  }
}
customElements.define("tile-grid-card", TileGridCard);
class TileGridCardEditor extends HTMLElement {}
customElements.define('tile-grid-card-editor', TileGridCardEditor);
window.customCards = window.customCards || [];
window.customCards.push({ type: "tile-grid-card", name: "TileGridCard", preview: true });
