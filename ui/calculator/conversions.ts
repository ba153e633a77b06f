// The CONV table and the engineering symbols of OPTN. A conversion is the
// postfix character "v:<id>", an engineering symbol "k:<symbol>".

export interface ConversionEntry {
  id: string;
  label: string;
  /** Multiplies by this fraction of decimal texts, or applies a temperature rule. */
  factor: { num: string; den: string } | "F>C" | "C>F";
}

export interface ConversionCategory {
  name: string;
  entries: ConversionEntry[];
}

/** One pair gives a▸b with the factor and b▸a with its exact reciprocal. */
function pair(a: string, b: string, factor: string, aId: string, bId: string, den = "1"): ConversionEntry[] {
  return [
    { id: `${aId}>${bId}`, label: `${a}▸${b}`, factor: { num: factor, den } },
    { id: `${bId}>${aId}`, label: `${b}▸${a}`, factor: { num: den, den: factor } },
  ];
}

export const CONVERSION_CATEGORIES: ConversionCategory[] = [
  {
    name: "Length",
    entries: [
      ...pair("in", "cm", "2.54", "in", "cm"),
      ...pair("ft", "m", "0.3048", "ft", "m"),
      ...pair("yd", "m", "0.9144", "yd", "m"),
      ...pair("mile", "km", "1.609344", "mile", "km"),
      ...pair("n mile", "m", "1852", "nmile", "m"),
      ...pair("pc", "km", "30856775814913.673", "pc", "km"),
    ],
  },
  { name: "Area", entries: pair("acre", "m²", "4046.8564224", "acre", "m2") },
  {
    name: "Volume",
    entries: [...pair("gal(US)", "L", "3.785411784", "galus", "L"), ...pair("gal(UK)", "L", "4.54609", "galuk", "L")],
  },
  { name: "Velocity", entries: pair("km/h", "m/s", "5", "kmh", "ms", "18") },
  {
    name: "Mass",
    entries: [...pair("oz", "g", "28.349523125", "oz", "g"), ...pair("lb", "kg", "0.45359237", "lb", "kg")],
  },
  {
    name: "Pressure",
    entries: [
      ...pair("atm", "Pa", "101325", "atm", "Pa"),
      ...pair("mmHg", "Pa", "133.322387415", "mmHg", "Pa"),
      ...pair("kgf/cm²", "Pa", "98066.5", "kgfcm2", "Pa"),
      ...pair("lbf/in²", "kPa", "6.894757293168", "psi", "kPa"),
    ],
  },
  {
    name: "Energy & power",
    entries: [
      ...pair("kgf·m", "J", "9.80665", "kgfm", "J"),
      ...pair("cal", "J", "4.184", "cal", "J"),
      ...pair("hp", "kW", "0.745699872", "hp", "kW"),
    ],
  },
  {
    name: "Temperature",
    entries: [
      { id: "F>C", label: "°F▸°C", factor: "F>C" },
      { id: "C>F", label: "°C▸°F", factor: "C>F" },
    ],
  },
];

const BY_ID = new Map(CONVERSION_CATEGORIES.flatMap((c) => c.entries.map((e) => [e.id, e] as const)));

export function conversionById(id: string): ConversionEntry | undefined {
  return BY_ID.get(id);
}

export interface EngineeringSymbol {
  symbol: string;
  name: string;
  power: number;
}

export const ENGINEERING_SYMBOLS: EngineeringSymbol[] = [
  { symbol: "k", name: "kilo", power: 3 },
  { symbol: "M", name: "mega", power: 6 },
  { symbol: "G", name: "giga", power: 9 },
  { symbol: "T", name: "tera", power: 12 },
  { symbol: "m", name: "milli", power: -3 },
  { symbol: "μ", name: "micro", power: -6 },
  { symbol: "n", name: "nano", power: -9 },
  { symbol: "p", name: "pico", power: -12 },
  { symbol: "f", name: "femto", power: -15 },
];

export function engineeringSymbol(symbol: string): EngineeringSymbol | undefined {
  return ENGINEERING_SYMBOLS.find((s) => s.symbol === symbol);
}
