OziExplorer Track Point File Version 2.1
WGS 84
Altitude is in Feet
Reserved 3
0,2,255,Kuvo-Export                         ,0,0,2,8421376
2
  52.333892,   9.176085,1,    473,  0.0000000,   ,    
  52.333708,   9.177918,0, -32662,  0.0000000,   ,    
