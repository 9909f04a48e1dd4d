/*! solar-flow-card lazy chunk */
export const flowColors = { solar: "#ff9800", grid: "#488fc2", battery: "#4db6ac" };
